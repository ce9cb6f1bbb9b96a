#pragma once
// The program's web queries: the version-information page of this program
// version, its reply and the comparison of versions. No window here.

#include <QString>
#include <optional>

#include "VersionInfo.h"

namespace INetSupport {

// How long the update check waits for the reply.
constexpr int kTimeoutMs = 15000;

// What a version-information reply tells.
struct VersionReply {
    std::optional<VersionInfo> latest;      // <hlqlatest>, when not empty
    std::optional<VersionInfo> updateFrom;  // <hlqupdatefrom>, when not empty
    QString downloadURL;                    // <url>; empty when missing or not http(s)
};

// The address of the version-information page: the update host (the build's
// QM_UPDATE_HOST, https) and the page's path. The environment variable
// QM_UPDATE_HOST points a run at another host; plain http is accepted there
// only for this computer (127.0.0.1, ::1, localhost), so a local test server
// can answer, and any other address falls back to the build's host.
QString versionInfoAddress();

// Reads a reply: only the text after the first "<body>" up to the next
// "</body>" (or a second "<body>") counts; in it, each element's text after
// its first opening tag up to the next closing tag (or a second opening tag).
VersionReply parseVersionReply(const QString& page);

// A version from dotted text ("11.5.6"): the first three fields as numbers
// (a missing field or one that begins with no number is 0), the whole text as
// short and long version.
VersionInfo versionFromText(const QString& dotted);

// True when `candidate` is a later version than `current`: major, minor and
// fix number compared as numbers, in that order.
bool isNewer(const VersionInfo& candidate, const VersionInfo& current);

// An address the browser may be given: http or https with a host.
bool isWebAddress(const QString& url);

// The text of a reply in the encoding it declares: the charset of its
// Content-Type, else its byte-order mark or the page's own <meta> charset,
// else UTF-8.
QString decodeReply(const QByteArray& body, const QByteArray& contentType);

// Fetches `address` through the application's web service (waiting at most
// kTimeoutMs, the windows staying responsive) and reads the reply. `latest`
// and `updateFrom` are set only when the reply gives them; `downloadURL` is
// always set; `failure`, when given, says why no reply came (empty when one
// came). Always 0.
int getLatestVersion(const QString& address, std::optional<VersionInfo>& latest,
                     std::optional<VersionInfo>& updateFrom, QString& downloadURL, QString* failure = nullptr);

}  // namespace INetSupport
