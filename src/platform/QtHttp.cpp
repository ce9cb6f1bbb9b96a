/*
 * Fetches one web address synchronously. A local event loop runs until the reply finishes, is
 * aborted for being too long, or the deadline fires; the reply is then turned into either a body
 * with its content type or a failure text in German.
 */
#include "QtHttp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

namespace platform {

Http::Reply QtHttp::fetch(const QString& url, int timeoutMs)
{
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    // Addresses without a host and schemes other than http or https are refused before any network
    // traffic.
    if (!address.isValid() || address.host().isEmpty() || (scheme != "http" && scheme != "https"))
        return Reply::failed(QStringLiteral("„%1“ ist keine Web-Adresse.").arg(url));

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // Under this policy a redirect never goes from https to http, and at most five redirects are
    // followed.
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(timeoutMs);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QCoreApplication::applicationName() + "/" + QCoreApplication::applicationVersion());
    // The server proves who it is, whatever the process-wide default says.
    QSslConfiguration tls = request.sslConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);

    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooLong = false;
    bool timedOut = false;

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        // The read never asks for more than one byte past the limit. With a limit of N and N-10
        // bytes held, it asks for 11, so going over the limit is seen without buffering the rest
        // of the reply.
        body += reply->read(kMaxReplyBytes + 1 - body.size());
        if (body.size() > kMaxReplyBytes) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The whole request, not only each pause between two packets, has its limit.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(timeoutMs);
    if (!reply->isFinished())
        loop.exec();
    deadline.stop();

    // Data still unread when the loop ends is read here, under the same cap.
    if (!tooLong && reply->bytesAvailable() > 0)
        body += reply->read(kMaxReplyBytes + 1 - body.size());
    // The status is 0 when no HTTP answer came back, for example when the connection failed.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    Reply result;
    // Qt's own transfer time-out may come first: it cancels the request.
    const bool cancelled = reply->error() == QNetworkReply::OperationCanceledError ||
                           reply->error() == QNetworkReply::TimeoutError;
    // The order matters: aborting for a reply that is too long also shows as cancelled, hence the
    // !tooLong check. An abort by the deadline is reported as a time-out.
    if (timedOut || (!tooLong && cancelled))
        result.failure = QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    else if (tooLong || body.size() > kMaxReplyBytes)
        result.failure = QStringLiteral("Die Antwort des Servers war zu lang.");
    else if (reply->error() != QNetworkReply::NoError && status == 0)
        result.failure = reply->errorString();  // Qt's own words, in German with its translation
    else if (status < 200 || status >= 300)
        result.failure = QStringLiteral("Der Server antwortete mit dem Status %1.").arg(status);
    else if (reply->error() != QNetworkReply::NoError)
        result.failure = reply->errorString();
    // Body and content type are filled in only on success; a failure leaves them empty.
    if (result.failure.isEmpty()) {
        result.body = body;
        result.contentType = reply->rawHeader("Content-Type");
    }
    reply->deleteLater();
    return result;
}

}  // namespace platform
