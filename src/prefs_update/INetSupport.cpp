/*
 * Builds the address of the version-information page, fetches it through the application's HTTP
 * service, decodes the reply and reads the latest version, the lowest version that may update and
 * a download address out of tag-delimited text. versionInfoAddress picks the host, taking the
 * QM_UPDATE_HOST environment variable first and the build's QM_UPDATE_HOST macro second, each
 * passed through usableHost. getLatestVersion runs fetch, decodeReply and parseVersionReply in
 * that order. parseVersionReply finds every tag with between, and versionFromText turns each
 * version text into a VersionInfo that isNewer compares field by field.
 */
#include "INetSupport.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QUrl>
#include <tuple>

#include <arpa/inet.h>

#include "App.h"
#include "TextFunctions.h"

#ifndef QM_UPDATE_HOST
#error "QM_UPDATE_HOST must be set by the build"
#endif

namespace INetSupport {
namespace {

const QString kPagePath = QStringLiteral("/products/quillpg/versioninfo_11.5_mac.php");

// The text after the first `open` up to the next `close`, or up to a second
// `open` when that comes first; empty when `open` is missing.
QString between(const QString& text, const QString& open, const QString& close)
{
    // The search is case-sensitive, and only the first `open` counts; for example text
    // "a<x>1<x>2</x>" with open "<x>" gives rest "1<x>2</x>".
    const int start = text.indexOf(open);
    if (start < 0)
        return {};
    const QString rest = text.mid(start + open.size());
    // With neither stop found, the whole rest up to the end of the text is returned.
    qsizetype end = rest.size();
    // Both stops are tried and the nearer one wins: in the example above "</x>" is at 4 and "<x>"
    // is at 1, so end becomes 1 and the result is "1".
    for (const QString& stop : {close, open}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.left(end);
}

bool isLocalHost(const QUrl& url)
{
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // An address of this machine's own (127.0.0.0/8, ::1, or 127.x.y.z
    // written as IPv6); QUrl has written it in its plain form already.
    const QByteArray text = host.toLatin1();
    in_addr v4 = {};
    in6_addr v6 = {};
    if (::inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    if (::inet_pton(AF_INET6, text.constData(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

// The scheme and host of an update host text; empty when it is not one.
QString usableHost(const QString& text)
{
    const QUrl url(text.trimmed());
    if (!url.isValid() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLocalHost(url)))
        return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
    return {};
}

}  // namespace

QString versionInfoAddress()
{
    // An empty, malformed or non-local http value in the environment variable yields empty here,
    // so the build's host is used instead.
    QString host = usableHost(qEnvironmentVariable("QM_UPDATE_HOST"));
    if (host.isEmpty())
        host = usableHost(QStringLiteral(QM_UPDATE_HOST));
    // If neither host is usable, host is empty and the bare page path is returned.
    return host + kPagePath;
}

VersionInfo versionFromText(const QString& dotted)
{
    const QStringList fields = dotted.split(QLatin1Char('.'));
    const auto field = [&fields](int i) { return i < fields.size() ? fields.at(i) : QString(); };
    // A field absent from the text (e.g. the third one of "11.5") is passed on as an empty string,
    // and the whole text serves as both the short and the long version.
    return VersionInfo(dotted, field(0), field(1), field(2), dotted);
}

bool isNewer(const VersionInfo& candidate, const VersionInfo& current)
{
    // std::tie compares the three fields lexicographically: 11.6.0 is newer than 11.5.9 because
    // minor decides before the fix number is looked at; equal versions give false.
    return std::tie(candidate.pMajorVersion, candidate.pMinorVersion, candidate.pBugFixVersion) >
           std::tie(current.pMajorVersion, current.pMinorVersion, current.pBugFixVersion);
}

bool isWebAddress(const QString& url)
{
    // StrictMode rejects malformed text instead of repairing it; an empty string has no host, so a
    // missing <url> leaves downloadURL empty.
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && !parsed.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

VersionReply parseVersionReply(const QString& page)
{
    VersionReply reply;
    // The element tags are searched only inside the body text, so tags before "<body>" are
    // ignored.
    const QString body = between(page, QStringLiteral("<body>"), QStringLiteral("</body>"));
    // Trimmed first, so an element holding only whitespace leaves the optional unset.
    const QString latest = between(body, QStringLiteral("<hlqlatest>"), QStringLiteral("</hlqlatest>")).trimmed();
    if (!latest.isEmpty())
        reply.latest = versionFromText(latest);
    const QString updateFrom =
        between(body, QStringLiteral("<hlqupdatefrom>"), QStringLiteral("</hlqupdatefrom>")).trimmed();
    if (!updateFrom.isEmpty())
        reply.updateFrom = versionFromText(updateFrom);
    const QString url = between(body, QStringLiteral("<url>"), QStringLiteral("</url>")).trimmed();
    if (isWebAddress(url))
        reply.downloadURL = url;
    return reply;
}

QString decodeReply(const QByteArray& body, const QByteArray& contentType)
{
    // Compiled once; it takes the charset token after "charset=", allowing spaces and an opening
    // quote, e.g. `text/html; charset="ISO-8859-1"` captures ISO-8859-1.
    static const QRegularExpression charset(QStringLiteral("charset\\s*=\\s*\"?([A-Za-z0-9._:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch declared = charset.match(QString::fromLatin1(contentType));
    if (declared.hasMatch()) {
        QStringDecoder decoder(declared.captured(1).toLatin1().constData());
        // A charset name Qt does not know gives an invalid decoder, and the byte-based detection
        // below is tried instead.
        if (decoder.isValid())
            return decoder(body);
    }
    // decoderForHtml looks at a byte-order mark or the page's <meta> charset; when it finds
    // neither usable, UTF-8 is used.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    return decoder(body);
}

int getLatestVersion(const QString& address, std::optional<VersionInfo>& latest,
                     std::optional<VersionInfo>& updateFrom, QString& downloadURL, QString* failure)
{
    platform::Http::Reply fetched;
    // Without an HTTP service the default-constructed Reply is parsed.
    if (App::instance().services().http)
        fetched = App::instance().services().http->fetch(address, kTimeoutMs);
    if (failure)
        *failure = fetched.failure;
    VersionReply reply = parseVersionReply(decodeReply(fetched.body, fetched.contentType));
    // Only a value the reply contains overwrites the caller's, so earlier values survive a reply
    // that lacks them.
    if (reply.latest)
        latest = std::move(reply.latest);
    if (reply.updateFrom)
        updateFrom = std::move(reply.updateFrom);
    // Overwritten unconditionally, with empty text when the reply held no usable address.
    downloadURL = reply.downloadURL;
    return 0;
}

}  // namespace INetSupport
