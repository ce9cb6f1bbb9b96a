// The real web service against a server on 127.0.0.1: a reply, no reply at
// all (the wait ends at the time-out while events keep running), a refused
// connection, replies it must not hand on and a certificate it must not
// trust; and the same service as the program's services hold it.

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <functional>

#include "QtHttp.h"
#include "QtServices.h"
#include "TempDir.h"

namespace {

// Answers every request on 127.0.0.1 with `respond` (which writes to the
// socket, or nothing at all to keep the client waiting).
class LoopbackServer {
public:
    // The server listens on loopback at a port the system chooses. Bytes from every connection
    // build up in m_request, and respond runs once a blank line ends the header. Since m_answered
    // is shared, only the first complete request is answered.
    explicit LoopbackServer(std::function<void(QTcpSocket&)> respond) : m_respond(std::move(respond))
    {
        EXPECT_TRUE(m_server.listen(QHostAddress::LocalHost));
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    m_request += socket->readAll();
                    if (m_request.contains("\r\n\r\n") && !m_answered) {
                        m_answered = true;
                        m_respond(*socket);
                    }
                });
            }
        });
    }
    // The port is read after listen succeeded, so each server gets its own URL; the default path
    // matches the request line the tests check.
    QString url(const QString& path = "/products/quillpg/versioninfo_11.5_mac.php") const
    {
        return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    std::function<void(QTcpSocket&)> m_respond;
    QByteArray m_request;
    bool m_answered = false;
};

// Content-Length and "Connection: close" mark where the body ends, and disconnectFromHost closes
// the socket only after the flushed bytes are written.
void reply(QTcpSocket& socket, const QByteArray& status, const QByteArray& body)
{
    socket.write("HTTP/1.1 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    socket.flush();
    socket.disconnectFromHost();
}

TEST(Http, AnswersWithTheBodyTheServerSent)
{
    const QByteArray page = "<html><body><hlqlatest>11.5.6</hlqlatest></body></html>";
    LoopbackServer server([&](QTcpSocket& s) { reply(s, "200 OK", page); });
    platform::QtHttp http;
    EXPECT_EQ(http.get(server.url(), 5000), page);
    // The request line shows that the client sends a plain GET for the URL's path over HTTP/1.1.
    EXPECT_TRUE(server.request().startsWith("GET /products/quillpg/versioninfo_11.5_mac.php HTTP/1.1\r\n"));
}

TEST(Http, NoAnswerEndsAtTheTimeOutWithTheWindowsResponsive)
{
    LoopbackServer server([](QTcpSocket&) {});  // reads the request, never answers
    platform::QtHttp http;
    // The ticker fires every 20 ms, so a 400 ms wait allows about 20 ticks; requiring five proves
    // that get runs an event loop instead of blocking. The bounds on the elapsed time leave room
    // for timer slack.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(20);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(http.get(server.url(), 400), QByteArray());
    const qint64 waited = clock.elapsed();
    EXPECT_GE(waited, 380);
    EXPECT_LT(waited, 4000);
    EXPECT_GE(ticks, 5) << "events ran while the request waited";
}

TEST(Http, ADripFeedingServerCannotStretchTheTimeOut)
{
    // A byte every 100 ms keeps a pure inactivity time-out from ever firing.
    QTimer drip;
    // The header promises 100000 bytes and then one byte arrives every 100 ms, so the reply is
    // never complete. get must still stop at its overall 500 ms limit.
    LoopbackServer server([&](QTcpSocket& s) {
        s.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        // The socket is the context object, so the drip stops writing once that socket is
        // destroyed.
        QObject::connect(&drip, &QTimer::timeout, &s, [&s] { s.write("x"); });
        drip.start(100);
    });
    platform::QtHttp http;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(http.get(server.url(), 500), QByteArray());
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST(Http, RefusedAndUnwantedRepliesGiveNothing)
{
    QString refused;
    {
        // The listener takes a free port and closes at the end of this block, so the URL names a
        // port where nothing listens and connecting is refused at once.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        refused = QString("http://127.0.0.1:%1/").arg(closed.serverPort());
    }
    platform::QtHttp http;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(http.get(refused, 5000), QByteArray());
    EXPECT_LT(clock.elapsed(), 3000) << "a refused connection does not wait for the time-out";

    LoopbackServer notFound([](QTcpSocket& s) { reply(s, "404 Not Found", "<body><hlqlatest>99</hlqlatest></body>"); });
    EXPECT_EQ(http.get(notFound.url(), 5000), QByteArray());

    // One byte over kMaxReplyBytes is refused while exactly kMaxReplyBytes passes, so the limit is
    // inclusive.
    const QByteArray huge(platform::Http::kMaxReplyBytes + 1, 'x');
    LoopbackServer tooLong([&](QTcpSocket& s) { reply(s, "200 OK", huge); });
    EXPECT_EQ(http.get(tooLong.url(), 5000), QByteArray());

    const QByteArray justRight(platform::Http::kMaxReplyBytes, 'y');
    LoopbackServer limit([&](QTcpSocket& s) { reply(s, "200 OK", justRight); });
    EXPECT_EQ(http.get(limit.url(), 5000).size(), justRight.size());

    // Schemes other than http, and text that is no URL, give nothing without any wait.
    for (const char* other : {"file:///etc/passwd", "ftp://127.0.0.1/", "kein Link"})
        EXPECT_EQ(http.get(other, 1000), QByteArray()) << other;
}

// Whatever kept the reply away is told (the update sheet shows it), and a
// reply that came brings its declared type.
TEST(Http, EveryFailureSaysWhyAndAReplyBringsItsType)
{
    QString refused;
    {
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        refused = QString("http://127.0.0.1:%1/").arg(closed.serverPort());
    }
    LoopbackServer silent([](QTcpSocket&) {});
    LoopbackServer notFound([](QTcpSocket& s) { reply(s, "404 Not Found", "<body></body>"); });
    const QByteArray huge(platform::Http::kMaxReplyBytes + 1, 'x');
    LoopbackServer tooLong([&](QTcpSocket& s) { reply(s, "200 OK", huge); });
    // The check uses contains, so an empty "says" accepts any non-empty reason.
    const struct {
        QString url;
        QString says;  // a part of the reason; empty: any reason
    } failures[] = {
        {refused, ""},
        {silent.url(), "nicht rechtzeitig"},
        {notFound.url(), "Status 404"},
        {tooLong.url(), "zu lang"},
        {"ftp://127.0.0.1/", "keine Web-Adresse"},
    };
    platform::QtHttp http;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.url.toStdString());
        // fetch returns the body, the declared content type and a failure reason; whenever a
        // reason is set, the body must be empty. 1500 ms keeps the silent server's case short.
        const platform::Http::Reply got = http.fetch(f.url, 1500);
        EXPECT_TRUE(got.body.isEmpty());
        EXPECT_FALSE(got.failure.isEmpty());
        EXPECT_TRUE(got.failure.contains(f.says)) << got.failure.toStdString();
    }

    LoopbackServer server([](QTcpSocket& s) { reply(s, "200 OK", "<body></body>"); });
    const platform::Http::Reply got = http.fetch(server.url(), 5000);
    EXPECT_EQ(got.body, "<body></body>");
    // The type is the Content-Type that reply writes into its header.
    EXPECT_EQ(got.contentType, "text/html");
    EXPECT_EQ(got.failure, QString());
}

TEST(Http, TheProgramsServicesReachTheServerThroughQtNetwork)
{
    const QByteArray page = "<html><body><hlqlatest>11.5.6</hlqlatest></body></html>";
    LoopbackServer server([&](QTcpSocket& s) { reply(s, "200 OK", page); });
    LoopbackServer notFound([](QTcpSocket& s) { reply(s, "404 Not Found", "<body><hlqlatest>99</hlqlatest></body>"); });
    const platform::Services services = platform::makeQtServices();
    ASSERT_TRUE(services.http);
    EXPECT_EQ(services.http->get(server.url(), 5000), page);
    EXPECT_TRUE(server.request().startsWith("GET /products/quillpg/versioninfo_11.5_mac.php HTTP/1.1\r\n"));
    EXPECT_EQ(services.http->get(notFound.url(), 5000), QByteArray());
    // The 404 request did reach the server, so the empty result comes from rejecting the status
    // and not from a failed connection.
    EXPECT_FALSE(notFound.request().isEmpty());
}

TEST(Http, AServerWhoseCertificateIsNotTrustedGivesNothing)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    // A self-signed certificate for 127.0.0.1, made by the openssl tool.
    TempDir dir;
    const QString keyFile = dir.file("key.pem"), certificateFile = dir.file("certificate.pem");
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out", certificateFile});
    // The test is skipped, not failed, when the tool is missing or cannot make a certificate.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0)
        GTEST_SKIP() << "the openssl tool could not make a certificate";
    QFile keyIn(keyFile), certificateIn(certificateFile);
    ASSERT_TRUE(keyIn.open(QIODevice::ReadOnly) && certificateIn.open(QIODevice::ReadOnly));
    const QSslKey key(keyIn.readAll(), QSsl::Rsa);
    const QSslCertificate certificate(certificateIn.readAll());
    ASSERT_FALSE(key.isNull());
    ASSERT_FALSE(certificate.isNull());

    const QByteArray page = "<html><body><hlqlatest>11.5.6</hlqlatest></body></html>";
    QSslServer server;
    QSslConfiguration serverTls = QSslConfiguration::defaultConfiguration();
    serverTls.setLocalCertificate(certificate);
    serverTls.setPrivateKey(key);
    server.setSslConfiguration(serverTls);
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &page] {
                if (socket->readAll().contains("\r\n\r\n"))
                    reply(*socket, "200 OK", page);
            });
        }
    });
    const QString url = QString("https://127.0.0.1:%1/").arg(server.serverPort());

    platform::QtHttp http;
    EXPECT_EQ(http.get(url, 5000), QByteArray()) << "a certificate nobody vouches for was accepted";

    // Trusted, the same server is read: the refusal above was the check's.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    // Adding the certificate as a trusted CA to the default configuration makes the same URL
    // answer, so this second get only succeeds if QtHttp picks up the default configuration when
    // it makes the request.
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_EQ(http.get(url, 5000), page);
    // The previous default is restored so that later tests in this process trust only what they
    // trusted before.
    QSslConfiguration::setDefaultConfiguration(before);
}

}  // namespace
