// The libraries the program loads at every start: only what its first window
// The libraries the program loads at every start: only what its first window
// and its hand-over channel (Qt Network) need, and libcrypto, which derives the
// database's key. The database engine and printing load their libraries when
// first used; each library loaded at start costs every start its mapping and
// relocation. Read with ldd from the built program, the whole set the loader
// maps, not only the direct ones.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>

namespace {

QStringList librariesLoadedAtStart(const QString& program, QString* error)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {program});
    if (!ldd.waitForFinished(30000) || ldd.exitStatus() != QProcess::NormalExit || ldd.exitCode() != 0) {
        *error = QStringLiteral("ldd %1: %2").arg(program, QString::fromLocal8Bit(ldd.readAllStandardError()));
        return {};
    }
    QStringList names;
    static const QRegularExpression name(QStringLiteral("^\\s*(\\S+\\.so[.0-9]*)\\s"));
    for (const QString& line : QString::fromLocal8Bit(ldd.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = name.match(line);
        if (m.hasMatch())
            names << m.captured(1);
    }
    return names;
}

TEST(ProgramLibraries, EncryptionAndPrintingLoadWhenFirstUsed)
{
    QString error;
    const QStringList loaded = librariesLoadedAtStart(QStringLiteral(QM_TEST_BINARY_DIR "/quillmark"), &error);
    ASSERT_TRUE(loaded.contains(QStringLiteral("libQt6Widgets.so.6"))) << error.toStdString() << loaded.join(' ').toStdString();
    for (const char* onDemand : {"libsqlcipher.", "libssl.", "libcups."}) {
        for (const QString& library : loaded)
            EXPECT_FALSE(library.startsWith(QLatin1String(onDemand))) << library.toStdString() << " is loaded at every start";
    }
}

}  // namespace
