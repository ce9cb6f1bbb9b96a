// The version-information reply, the comparison of versions, the update-check
// sheet and the check as the Help menu runs it (on the fake web service).

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "INetSupport.h"
#include "PrefsOptions.h"
#include "UpdateCheckDialog.h"
#include "WaitMessagesWindow.h"

namespace {

// Expected result for one version field: the three numbers, and the text that both the short and
// the long version must keep verbatim.
struct Version {
    int major, minor, fix;
    QString text;
};

// Presence must match first. A failed ASSERT returns only from this helper, so the caller still
// checks the other field and the next case. An absent expectation then ends the check.
void expectVersion(const std::optional<VersionInfo>& got, const std::optional<Version>& want, const char* what)
{
    SCOPED_TRACE(what);
    ASSERT_EQ(got.has_value(), want.has_value());
    if (!want)
        return;
    EXPECT_EQ(got->pMajorVersion, want->major);
    EXPECT_EQ(got->pMinorVersion, want->minor);
    EXPECT_EQ(got->pBugFixVersion, want->fix);
    EXPECT_EQ(got->pShortVersion, want->text);
    EXPECT_EQ(got->pLongVersion, want->text);
}

// Each case gives a page and what parseVersionReply must make of its latest version, its minimum
// version to update from, and its download address.
TEST(VersionReply, ReadsOnlyTheBodyAndOnlyWebAddresses)
{
    struct Case {
        const char* name;
        QString page;
        std::optional<Version> latest, updateFrom;
        QString url;
    };
    const QString dl = "https://www.quillmark.de/download/qm-11.5.6.dmg";
    // The expected values set these rules. Tags may come in any order. Missing number parts are 0,
    // and parts past the third are dropped from the numbers. A part that does not begin with a
    // digit counts as 0, while "7b" counts as 7. Tags outside the body, or a page without a body,
    // give nothing, and a second <body> ends the first. An empty latest is absent while updateFrom
    // is still read. A file: or javascript: address gives an empty URL.
    const Case cases[] = {
        {"normal",
         "<html><head><title>x</title></head><body>\n<hlqlatest>11.5.6</hlqlatest> Text "
         "<hlqupdatefrom>11.0.0</hlqupdatefrom>\n<url>" + dl + "</url></body></html>",
         Version{11, 5, 6, "11.5.6"}, Version{11, 0, 0, "11.0.0"}, dl},
        {"order free", "<body><url>http://a.de/x</url><hlqupdatefrom>11.0.0</hlqupdatefrom><hlqlatest>11.5.6</hlqlatest></body>",
         Version{11, 5, 6, "11.5.6"}, Version{11, 0, 0, "11.0.0"}, "http://a.de/x"},
        {"two fields", "<body><hlqlatest>12.1</hlqlatest><hlqupdatefrom>1</hlqupdatefrom></body>",
         Version{12, 1, 0, "12.1"}, Version{1, 0, 0, "1"}, ""},
        {"one field", "<body><hlqlatest>12</hlqlatest></body>", Version{12, 0, 0, "12"}, std::nullopt, ""},
        {"four fields", "<body><hlqlatest>11.5.6.2</hlqlatest></body>", Version{11, 5, 6, "11.5.6.2"}, std::nullopt,
         ""},
        {"no numbers", "<body><hlqlatest>neu.x.7b</hlqlatest></body>", Version{0, 0, 7, "neu.x.7b"}, std::nullopt, ""},
        {"tags outside the body",
         "<hlqlatest>11.5.6</hlqlatest><body><url>https://a.de/</url></body><hlqupdatefrom>11.0.0</hlqupdatefrom>",
         std::nullopt, std::nullopt, "https://a.de/"},
        {"no body", "<html><hlqlatest>11.5.6</hlqlatest><hlqupdatefrom>11.0.0</hlqupdatefrom><url>" + dl + "</url>",
         std::nullopt, std::nullopt, ""},
        {"a second body ends the first", "<body><hlqlatest>11.5.6</hlqlatest><body><url>https://a.de/</url></body>",
         Version{11, 5, 6, "11.5.6"}, std::nullopt, ""},
        {"empty latest", "<body><hlqlatest></hlqlatest><hlqupdatefrom>11.0.0</hlqupdatefrom></body>", std::nullopt,
         Version{11, 0, 0, "11.0.0"}, ""},
        {"missing url", "<body><hlqlatest>11.5.6</hlqlatest><hlqupdatefrom>11.0.0</hlqupdatefrom></body>",
         Version{11, 5, 6, "11.5.6"}, Version{11, 0, 0, "11.0.0"}, ""},
        {"file url", "<body><hlqlatest>11.5.6</hlqlatest><url>file:///home/anna/.bashrc</url></body>",
         Version{11, 5, 6, "11.5.6"}, std::nullopt, ""},
        {"javascript url", "<body><url>javascript:alert(1)</url></body>", std::nullopt, std::nullopt, ""},
        {"empty page", "", std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The three outputs are checked separately, so one case can report a failure in each of
        // them.
        const INetSupport::VersionReply reply = INetSupport::parseVersionReply(c.page);
        expectVersion(reply.latest, c.latest, "latest");
        expectVersion(reply.updateFrom, c.updateFrom, "updateFrom");
        EXPECT_EQ(reply.downloadURL, c.url);
    }
}

TEST(VersionReply, VersionsCompareAsNumbers)
{
    struct Case {
        const char* latest;
        const char* current;
        bool newer;
    };
    const Case cases[] = {
        {"11.5.6", "11.5.5", true},   {"11.5.5", "11.5.5", false},   {"11.4.9", "11.5.5", false},
        {"11.6", "11.5.5", true},     {"12", "11.99.99", true},      {"11.5.10", "11.5.9", true},
        {"11.100.0", "11.99.0", true}, {"100.0.0", "11.5.5", true},  {"11.5.100", "11.5.5", true},
        {"11.5.5.9", "11.5.5", false}, {"10.99.99", "11.0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.latest) + " against " + c.current);
        EXPECT_EQ(INetSupport::isNewer(INetSupport::versionFromText(c.latest), INetSupport::versionFromText(c.current)),
                  c.newer);
    }
}

// The built-in address must use https and end in the fixed path. QM_UPDATE_HOST may replace only
// what comes before that path.
TEST(VersionReply, TheAddressIsTheUpdateHostsPageOverHttps)
{
    const QString address = INetSupport::versionInfoAddress();
    EXPECT_TRUE(address.startsWith("https://")) << address.toStdString();
    EXPECT_TRUE(address.endsWith("/products/quillpg/versioninfo_11.5_mac.php")) << address.toStdString();

    struct Case {
        const char* env;
        bool taken;
    };
    // The table accepts an override when it is https to any host, or plain http to a loopback
    // address: any 127.x.y.z, ::1, or an IPv4-mapped 127 address. It rejects plain http to another
    // host, a file: address and text that is no URL.
    const Case cases[] = {
        {"http://127.0.0.1:8765", true}, {"http://localhost:9", true}, {"https://updates.example.org", true},
        {"http://updates.example.org", false}, {"file:///tmp", false}, {"kein Host", false},
        // Plain http only to this machine itself.
        {"http://127.8.9.10:8765", true}, {"http://[::1]:8765", true}, {"http://[::ffff:127.0.0.1]:8765", true},
        {"http://128.0.0.1:8765", false}, {"http://10.0.0.1", false}, {"http://[::2]:8765", false},
        {"http://[::ffff:10.0.0.1]:8765", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env);
        // The variable is set in each case and removed after the loop, so later tests get the
        // built-in address again.
        qputenv("QM_UPDATE_HOST", c.env);
        const QString pointed = INetSupport::versionInfoAddress();
        EXPECT_EQ(pointed == QString::fromUtf8(c.env) + "/products/quillpg/versioninfo_11.5_mac.php", c.taken)
            << pointed.toStdString();
        // A refused override must give exactly the address read before any override was set, not
        // an empty or partial one.
        if (!c.taken) {
            EXPECT_EQ(pointed, address);
        }
    }
    qunsetenv("QM_UPDATE_HOST");
}

// Sets the App up with kPrefsOptions, as the other tests of this folder do.
class UpdateSheet : public AppFixture {
protected:
    UpdateSheet() : AppFixture(kPrefsOptions) {}
};

TEST_F(UpdateSheet, LayoutOfTheSheet)
{
    // instance() creates the sheet when none exists. The fixed sizes and places make any change to
    // the layout show up here.
    UpdateCheckDialog& sheet = UpdateCheckDialog::instance();
    EXPECT_EQ(sheet.windowTitle(), "Aktualisierungen");
    EXPECT_EQ(sheet.size(), QSize(486, 224));
    // Equal minimum and maximum sizes keep the sheet from being resized.
    EXPECT_EQ(sheet.minimumSize(), sheet.maximumSize());
    EXPECT_EQ(sheet.StaticText3->text(), "Quillmark Aktualisierungen:");
    EXPECT_EQ(sheet.AppVersionText->text(), "-");
    EXPECT_EQ(sheet.LatestVersionText->text(), "-");
    EXPECT_EQ(sheet.MessageText->text(), "-");
    EXPECT_EQ(sheet.MessageText->geometry(), QRect(79, 111, 387, 63));
    EXPECT_EQ(sheet.MessageText->font().pixelSize(), 11);
    EXPECT_EQ(sheet.DownloadButton->geometry(), QRect(356, 77, 110, 22));
    EXPECT_EQ(sheet.CloseWindowButton->geometry(), QRect(356, 182, 110, 22));
    EXPECT_EQ(sheet.CloseWindowButton->text(), "Schließen");
    EXPECT_EQ(sheet.BevelButton1->geometry(), QRect(79, 182, 211, 22));
    // With neither button default nor auto-default, pressing Return in the sheet presses neither
    // of them.
    EXPECT_FALSE(sheet.DownloadButton->isDefault() || sheet.CloseWindowButton->isDefault());
    EXPECT_FALSE(sheet.DownloadButton->autoDefault() || sheet.CloseWindowButton->autoDefault());
}

// SetContent is fed directly, without the network, and each case checks the message, the download
// button, the stored URL and both version labels.
TEST_F(UpdateSheet, MessagesAndDownloadButton)
{
    const QString none = "Keine Update-Information verfügbar\n";
    const QString noUpdate = "Keine Aktualisierungen verfügbar.\n";
    const QString newer = "Es steht eine aktualisierte Version zur Verfügung!\n";
    const QString clickDownload =
        "Klicken Sie auf „Download“, um die neueste Version auf Ihren Computer herunterzuladen.\n";
    const QString dl = "https://www.quillmark.de/download/";
    struct Case {
        const char* latest;  // nullptr: none
        const char* updateFrom;
        QString url;
        QString message;
        bool download;
        QString labels;  // "running | latest"
    };
    // A missing latest or a missing updateFrom gives the "none" message and "-" as the latest
    // label. An equal or older latest gives noUpdate. A newer latest offers the download only with
    // a web address; with an empty or file: address it gets the newer message without the click
    // line. An updateFrom above the running version does not stop the newer message.
    const Case cases[] = {
        // Without a reply the program still shows its own version.
        {nullptr, "11.0.0", dl, none, false, "11.5.5 | -"},
        {"11.5.6", nullptr, dl, none, false, "11.5.5 | -"},
        {"11.5.5", "11.0.0", dl, noUpdate, false, "11.5.5 | 11.5.5"},
        {"11.5.6", "11.0.0", dl, newer + clickDownload, true, "11.5.5 | 11.5.6"},
        {"11.5.6", "11.0.0", "", newer, false, "11.5.5 | 11.5.6"},
        {"11.5.6", "11.0.0", "file:///etc/passwd", newer, false, "11.5.5 | 11.5.6"},
        {"11.4.9", "11.0.0", dl, noUpdate, false, "11.5.5 | 11.4.9"},
        {"11.6", "11.0.0", dl, newer + clickDownload, true, "11.5.5 | 11.6"},
        {"11.100.0", "11.0.0", dl, newer + clickDownload, true, "11.5.5 | 11.100.0"},
        {"11.5.6", "99.0.0", "", newer, false, "11.5.5 | 11.5.6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.latest ? c.latest : "(none)");
        // The sheet is asked for again in each pass because the close at the end of the previous
        // pass deleted it.
        UpdateCheckDialog& sheet = UpdateCheckDialog::instance();
        sheet.show();
        std::optional<VersionInfo> latest, updateFrom;
        if (c.latest)
            latest = INetSupport::versionFromText(c.latest);
        if (c.updateFrom)
            updateFrom = INetSupport::versionFromText(c.updateFrom);
        // A default VersionInfo stands for the running version, which the labels show as 11.5.5 in
        // every case.
        sheet.SetContent(latest, updateFrom, VersionInfo(), c.url);
        EXPECT_EQ(sheet.MessageText->text(), c.message);
        EXPECT_EQ(sheet.DownloadButton->isVisible(), c.download);
        EXPECT_EQ(sheet.DownloadButton->isEnabled(), c.download);
        // The URL is stored only when the download is offered. Otherwise pDownloadURL stays empty
        // even though an address was passed.
        EXPECT_EQ(sheet.pDownloadURL, c.download ? c.url : QString());
        EXPECT_EQ(sheet.AppVersionText->text() + " | " + sheet.LatestVersionText->text(), c.labels);
        if (c.download) {
            // Two clicks prove that each click opens the address again and that the sheet stays
            // open between them.
            QTest::mouseClick(sheet.DownloadButton, Qt::LeftButton);
            QTest::mouseClick(sheet.DownloadButton, Qt::LeftButton);
            EXPECT_EQ(fake->desktop->opened, QStringList({c.url, c.url}));
            EXPECT_TRUE(sheet.isVisible()) << "the sheet stays open";
            fake->desktop->opened.clear();
        }
        // The third button opens the fixed home page whatever the case's address is.
        QTest::mouseClick(sheet.BevelButton1, Qt::LeftButton);
        EXPECT_EQ(fake->desktop->opened, QStringList({QM_HOMEPAGE_URL}));
        fake->desktop->opened.clear();
        QTest::mouseClick(sheet.CloseWindowButton, Qt::LeftButton);
        EXPECT_FALSE(sheet.isVisible());
        // Closing only schedules the deletion. Sending the posted DeferredDelete events runs it,
        // so exists() can be checked at once.
        flushDeletes();
        EXPECT_FALSE(UpdateCheckDialog::exists()) << "closing ends the instance";
    }
}

// Follows the whole Help-menu path: one request with its timeout, the reply read, the sheet filled
// and executed application-modal, then the instance ended.
TEST_F(UpdateSheet, TheHelpMenuCheckFetchesFillsAndShowsTheSheetOnce)
{
    UpdateCheckDialog::registerClass();
    const QString address = INetSupport::versionInfoAddress();
    fake->http->replies[address] =
        "<html><body><hlqlatest>11.5.6</hlqlatest><hlqupdatefrom>11.0.0</hlqupdatefrom>"
        "<url>https://www.quillmark.de/dl</url></body></html>";

    // The teacher chooses the item again while the reply is awaited: ignored.
    fake->http->onGet = [this](const QString&) { app->_Search4UpdatesItem_Action(); };
    QString message, latest;
    bool modal = false;
    // Runs while the sheet is executed. It records what the sheet shows, then calls Search4Updates
    // again and shows the sheet again. The request count and the dialog log below prove that
    // neither call sends a second request or executes a second sheet.
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        auto& sheet = static_cast<UpdateCheckDialog&>(d);
        message = sheet.MessageText->text();
        latest = sheet.LatestVersionText->text();
        modal = sheet.windowModality() == Qt::ApplicationModal;
        app->Search4Updates();  // and again while the sheet is shown
        sheet.show();
        QTest::mouseClick(sheet.CloseWindowButton, Qt::LeftButton);
        return 0;
    });
    // The action returns false, and a single request goes out with a timeout of 15000 even though
    // onGet chooses the menu item again during it.
    EXPECT_FALSE(app->_Search4UpdatesItem_Action());
    EXPECT_EQ(fake->http->requests, QStringList({address + " 15000"}));
    EXPECT_EQ(fake->dialogs->log, QStringList({"exec UpdateCheckDialog"}));
    EXPECT_EQ(latest, "11.5.6");
    EXPECT_TRUE(message.startsWith("Es steht eine aktualisierte Version zur Verfügung!")) << message.toStdString();
    EXPECT_TRUE(modal);
    // Once the sheet is gone the busy flag is cleared, so the next check is not ignored.
    EXPECT_FALSE(app->isCheckingForUpdates());
    EXPECT_FALSE(UpdateCheckDialog::exists());

    // No reply at all: the sheet says so, and the next check runs again.
    fake->http->onGet = nullptr;
    // Without a reply the GET fails. The message then adds the reason the web service gave after
    // the "none" line.
    fake->http->replies.clear();
    fake->dialogs->execAnswers.push_back([&](QDialog& d) {
        message = static_cast<UpdateCheckDialog&>(d).MessageText->text();
        return 0;
    });
    // A second request is sent, so the first check left nothing marked as busy.
    app->Search4Updates();
    EXPECT_EQ(fake->http->requests.size(), 2);
    // Why, as the web service told it.
    EXPECT_EQ(message, "Keine Update-Information verfügbar\n"
                       "Der Server für Aktualisierungen war nicht erreichbar: Verbindung verweigert");
    // This answer returns without clicking "Schließen", yet the instance must still be gone once
    // exec ends.
    EXPECT_FALSE(UpdateCheckDialog::exists()) << "a sheet closed any other way ends too";
}

// The wait window and the cursor are sampled inside the GET, while the request is pending. The
// exec answer then checks that both are gone before the sheet is executed.
TEST_F(UpdateSheet, TheCheckShowsThatItIsBusyWhileItWaits)
{
    UpdateCheckDialog::registerClass();
    bool shown = false;
    QString says;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    fake->http->onGet = [&](const QString&) {
        shown = WaitMessagesWindow::exists() && WaitMessagesWindow::instance().isVisible();
        if (shown)
            says = WaitMessagesWindow::instance().MessageText->text();
        // With no override cursor set, cursor stays ArrowCursor and the BusyCursor check fails.
        if (const QCursor* c = QApplication::overrideCursor())
            cursor = c->shape();
    };
    fake->dialogs->execAnswers.push_back([&](QDialog&) {
        // Gone before the answer shows.
        EXPECT_FALSE(WaitMessagesWindow::instance().isVisible());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        return 0;
    });
    app->Search4Updates();
    EXPECT_TRUE(shown);
    EXPECT_EQ(says, QStringLiteral("Suche nach Aktualisierungen..."));
    EXPECT_EQ(cursor, Qt::BusyCursor);
    EXPECT_EQ(fake->dialogs->log, QStringList({"exec UpdateCheckDialog"}));
}

// Strg+Q ("Beenden"), or a logout that may ask, while the reply is awaited:
// the quit goes through, and the reply that comes is not shown.
void quitWhileTheCheckWaits(App& app, fakes::Bundle& fake, const std::vector<int>& quits,
                            const std::function<void()>& quit)
{
    // The reply offers a newer version, so any sheet that appeared would mean the reply was shown
    // after all. The quit runs inside the GET, while the wait window is up.
    UpdateCheckDialog::registerClass();
    fake.http->replies[INetSupport::versionInfoAddress()] =
        "<body><hlqlatest>11.5.6</hlqlatest><hlqupdatefrom>11.0.0</hlqupdatefrom></body>";
    fake.http->onGet = [&](const QString&) {
        ASSERT_TRUE(WaitMessagesWindow::instance().isVisible());
        quit();
    };
    app.Search4Updates();
    // Exactly one quit, with code 0, must be recorded.
    EXPECT_EQ(quits, std::vector<int>({0}));
    // Although the reply offers a newer version, no dialog is executed after the quit.
    EXPECT_TRUE(fake.dialogs->log.isEmpty()) << fake.dialogs->log.join(" | ").toStdString();
    EXPECT_FALSE(WaitMessagesWindow::instance().isVisible());
    // The busy flag and the wait window are cleared on this path too.
    EXPECT_FALSE(app.isCheckingForUpdates());
}

TEST_F(UpdateSheet, QuittingWhileTheCheckWaitsEndsTheWaitAndShowsNothing)
{
    // Here the quit is the File menu's quit action, called while the request is pending.
    quitWhileTheCheckWaits(*app, *fake, quits, [this] { app->_FileQuit_Action(); });
}

// The logout itself never ends the program (another program may still
// cancel it): the session manager's last word ("die") does.
TEST_F(UpdateSheet, ALogoutThatMayAskWhileTheCheckWaitsEndsTheProgramAtItsEnd)
{
    // Connects the App to the session manager, so the logout request and the final Quit event
    // reach it.
    app->connectSessionManager();
    quitWhileTheCheckWaits(*app, *fake, quits, [this] {
        // The request that may ask is accepted, but it alone records no quit. The Quit event sent
        // to the application afterwards must bring the single quit.
        EXPECT_TRUE(app->sessionEndRequested(true));
        EXPECT_TRUE(quits.empty());
        QEvent die(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &die);
    });
}

// The call returns 0 and fills updateFrom. latest keeps "1.2.3" because the reply has no latest
// tag, but url is always overwritten, here with "" since the reply gives no address.
TEST_F(UpdateSheet, AReplyKeepsWhatItDoesNotGive)
{
    fake->http->replies["https://h/p"] = "<body><hlqupdatefrom>11.0.0</hlqupdatefrom></body>";
    std::optional<VersionInfo> latest = INetSupport::versionFromText("1.2.3");
    std::optional<VersionInfo> updateFrom;
    QString url = "vorher";
    EXPECT_EQ(INetSupport::getLatestVersion("https://h/p", latest, updateFrom, url), 0);
    ASSERT_TRUE(latest);
    EXPECT_EQ(latest->pShortVersion, "1.2.3");
    ASSERT_TRUE(updateFrom);
    EXPECT_EQ(updateFrom->pShortVersion, "11.0.0");
    EXPECT_EQ(url, "");
}

}  // namespace

// A reply is read in the encoding it declares, in its header or in the page.
TEST_F(UpdateSheet, AReplyIsReadInTheEncodingItDeclares)
{
    // The first three cases hold the same one-byte Latin-1 character. It yields "Frühjahr" only
    // when read in the declared encoding, so a reply decoded as UTF-8 would fail.
    const QByteArray latin1 = "<body><hlqlatest>11.6 Fr\xfchjahr</hlqlatest>"
                              "<hlqupdatefrom>11.0</hlqupdatefrom></body>";
    // The encoding comes from the header's charset (windows-1252 included, quotes allowed), else
    // from a meta charset in the page. The last case declares nothing and holds UTF-8 bytes, which
    // must read the same.
    const struct {
        QByteArray contentType;
        QByteArray page;
    } cases[] = {
        {"text/html; charset=ISO-8859-1", latin1},
        {"text/html; charset=\"windows-1252\"", latin1},
        {"text/html", "<html><head><meta charset=\"iso-8859-1\"></head>" + latin1 + "</html>"},
        {"text/html", "<body><hlqlatest>11.6 Fr\xc3\xbchjahr</hlqlatest><hlqupdatefrom>11.0</hlqupdatefrom></body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        fake->http->replies["https://h/p"] = c.page;
        fake->http->contentType = c.contentType;
        std::optional<VersionInfo> latest, updateFrom;
        // failure starts non-empty, so its check below proves that a successful read clears it.
        QString url, failure = "vorher";
        INetSupport::getLatestVersion("https://h/p", latest, updateFrom, url, &failure);
        ASSERT_TRUE(latest);
        EXPECT_EQ(latest->pShortVersion, QString::fromUtf8("11.6 Frühjahr"));
        EXPECT_EQ(failure, QString());
    }
}
