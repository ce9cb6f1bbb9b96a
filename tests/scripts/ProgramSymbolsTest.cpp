// The program changes nothing for the whole process behind the libraries'
// backs: it defines no function of zlib (a definition in the program stands
// in for the library's own in every library that compresses: Qt's PNG and
// PDF output, libcups) and never tunes glibc's allocator. Read with nm from
// the built program and from the zlib it loads.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QSet>

namespace {

QString run(const QString& program, const QStringList& args, QString* error)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error += QStringLiteral("%1 %2: %3\n")
                      .arg(program, args.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAllStandardError()));
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The dynamic symbols of `file`: those it defines, or those it takes from
// others; without version suffixes.
QSet<QString> dynamicSymbols(const QString& file, bool defined, QString* error)
{
    const QString listing = run(QStringLiteral("nm"),
                                {QStringLiteral("-D"), defined ? QStringLiteral("--defined-only")
                                                               : QStringLiteral("--undefined-only"),
                                 file},
                                error);
    QSet<QString> names;
    for (const QString& line : listing.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString name = line.section(QLatin1Char(' '), -1);
        name = name.section(QLatin1Char('@'), 0, 0);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// The zlib the program loads, as ldd finds it.
QString zlibOf(const QString& program, QString* error)
{
    static const QRegularExpression zlib(QStringLiteral("^\\s*libz\\.so\\S*\\s+=>\\s+(\\S+)"),
                                         QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = zlib.match(run(QStringLiteral("ldd"), {program}, error));
    return m.hasMatch() ? m.captured(1) : QString();
}

const QString program = QStringLiteral(QM_TEST_BINARY_DIR "/quillmark");

TEST(ProgramSymbols, NoFunctionOfZlibIsDefinedByTheProgram)
{
    QString error;
    const QString zlib = zlibOf(program, &error);
    ASSERT_FALSE(zlib.isEmpty()) << "no zlib among the program's libraries\n" << error.toStdString();
    const QSet<QString> ofZlib = dynamicSymbols(zlib, true, &error);
    const QSet<QString> ours = dynamicSymbols(program, true, &error);
    ASSERT_TRUE(ofZlib.contains(QStringLiteral("deflateInit_"))) << error.toStdString();
    ASSERT_FALSE(ours.isEmpty()) << error.toStdString();
    const QSet<QString> both = QSet<QString>(ours).intersect(ofZlib);
    EXPECT_TRUE(both.isEmpty()) << "defined by the program in place of zlib's own: "
                                << QStringList(both.values()).join(QLatin1Char(' ')).toStdString();
}

TEST(ProgramSymbols, TheAllocatorIsLeftAsGlibcSetsIt)
{
    QString error;
    const QSet<QString> used = dynamicSymbols(program, false, &error);
    ASSERT_FALSE(used.isEmpty()) << error.toStdString();
    for (const char* setting : {"mallopt", "malloc_trim"})
        EXPECT_FALSE(used.contains(QLatin1String(setting))) << "the program calls " << setting;
}

}  // namespace
