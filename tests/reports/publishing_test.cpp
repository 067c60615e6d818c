/*
 * Tests the results-publishing code: placeholder expansion for pages and URLs, template files
 * written to a device, frequency and memo text helpers, and the HTTP publisher that sends one GET
 * per band. The HttpPublishing fixture pairs a THttpPublisher with a local THttpTestServer. The
 * server answers requests in order from its queued Responses and records each request line in
 * RequestLines. Run starts the publisher and waits for its Finished signal. The last two tests
 * drive TResultsPublishing through its callback members, Settings, BandValues, EnablePublish,
 * ShowMemos and ShowStatus, and check that each outcome still calls the done callback.
 */
#include "http_test_server.h"
#include "reports/publishing.h"
#include "reports/results_publishing.h"
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Values for band index 3. The username holds '&' and the ODX call holds '/', so URL expansion has
// characters to percent-encode, while page expansion must leave them as they are.
TPublishValues Band3()
{
    TPublishValues v;
    v.Call = QStringLiteral("AB1CD");
    v.SentWWL = QStringLiteral("JN76TA");
    v.ValidQSOs = 12;
    v.TotalScore = 3456;
    v.QrgIndex = 3;
    v.Username = QStringLiteral("x&y");
    v.ODXCall = QStringLiteral("DL1AB/P");
    v.ODXWWL = QStringLiteral("JO50AA");
    v.ODXQRB = 789;
    v.Frequency = QStringLiteral("144,300.00 kHz");
    return v;
}

// A port with nothing listening on it.
quint16 ClosedPort()
{
    // Listening on port 0 lets the system pick a free port. Closing the server at once leaves that
    // port with no listener, so a later connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

}  // namespace

TEST(Publishing, PlaceholdersExpanded)
{
    // Only the call and band index are set, so the counts, score and ODX fields keep their
    // defaults; the "no valid contact" case expects these as 0 and empty text.
    TPublishValues empty;
    empty.Call = QStringLiteral("AB1CD");
    empty.QrgIndex = 5;
    struct Case {
        const char *name;
        QString text;
        TPublishValues values;
        bool url;
        QString expected;
    };
    // Placeholder names match in any letter case. With url true, each value is percent-encoded as
    // a whole, so '&', '/', blank, '#' and '+' cannot split the query: x&y becomes x%26y and "a
    // b#c+d" becomes a%20b%23c%2Bd. Page text keeps the values verbatim.
    const QList<Case> cases = {
        {"any case", QStringLiteral("c={CALLSIGN}&i={QrgIndex}&w={Sent_WWL}"), Band3(), false,
         QStringLiteral("c=AB1CD&i=3&w=JN76TA")},
        {"no valid contact", QStringLiteral("{valid_qsos}|{total_score}|{odx_call}|{odx_wwl}|{odx_qrb}"), empty, false,
         QStringLiteral("0|0|||0")},
        {"frequency", QStringLiteral("QRG {frequency}!"), Band3(), false, QStringLiteral("QRG 144,300.00 kHz!")},
        {"a page keeps values as they are", QStringLiteral("{username} {odx_call}"), Band3(), false,
         QStringLiteral("x&y DL1AB/P")},
        {"a URL value stays one value", QStringLiteral("http://h/r.php?call={callsign}&gazda={username}&dx={odx_call}"),
         Band3(), true, QStringLiteral("http://h/r.php?call=AB1CD&gazda=x%26y&dx=DL1AB%2FP")},
        {"blank, hash and plus", QStringLiteral("?u={USERNAME}"), [] {
             TPublishValues v;
             v.Username = QStringLiteral("a b#c+d");
             return v;
         }(), true, QStringLiteral("?u=a%20b%23c%2Bd")},
        {"every occurrence", QStringLiteral("{qrgindex}{qrgindex}"), Band3(), true, QStringLiteral("33")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpandPublishTemplate(c.text, c.values, c.url), c.expected) << c.name;
}

TEST(Publishing, TemplateWriterAndQrgText)
{
    // WriteTemplate expands the template file's placeholders and writes its lines with CR LF
    // endings, whatever ending the file had.
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("Header.tem"));
    QFile t(name);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<h1>{callsign}</h1>\n{username} on {frequency}\n");
    t.close();
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    WriteTemplate(out, name, Band3());
    // This file does not exist, and the expected bytes hold only the first template's output, so a
    // missing template adds nothing.
    WriteTemplate(out, dir.filePath(QStringLiteral("missing.tem")), Band3());
    EXPECT_EQ(out.data(), QByteArray("<h1>AB1CD</h1>\r\nx&y on 144,300.00 kHz\r\n"));

    // Templates are read and pages written in the code page of the other files (Windows-1250
    // here): "\xE8" is c with caron, "\x8A" S with caron.
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("Rezultati \xE8" "asa {username}\r\n");
    t.close();
    TPublishValues v = Band3();
    v.Username = QStringLiteral("\u0160entjur");
    QBuffer local;
    local.open(QIODevice::WriteOnly);
    WriteTemplate(local, name, v);
    EXPECT_EQ(local.data(), QByteArray("Rezultati \xE8" "asa \x8A" "entjur\r\n"));

    // The default locale is set to US English so the group separator is a comma. It is restored
    // afterwards so later tests see the old default.
    const QLocale old;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // QRGIniText takes hertz and gives whole kilohertz with group separators. For example,
    // 144300600 Hz is 144300.6 kHz, which rounds to 144,301.
    EXPECT_EQ(QRGIniText(144300000), QStringLiteral("144,300"));
    EXPECT_EQ(QRGIniText(144300600), QStringLiteral("144,301"));
    EXPECT_EQ(QRGIniText(122250000000), QStringLiteral("122,250,000"));  // no scientific form
    EXPECT_EQ(QRGIniText(0), QStringLiteral("0"));
    QLocale::setDefault(old);

    // Each <BR> tag, in any letter case, becomes a newline.
    EXPECT_EQ(BodyToMemoText("a<BR>b<br>c<Br>"), QStringLiteral("a\nb\nc\n"));
}

class HttpPublishing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The publisher writes the body of a successful answer to this file inside the temporary
        // directory.
        Publisher.ResultFileName = Dir.filePath(QStringLiteral("Result.htm"));
        Publisher.TimeoutMs = 3000;
        // Each MemosChanged emission appends the current DetailText, so a test can see the memo of
        // every band, not only the last one.
        QObject::connect(&Publisher, &THttpPublisher::MemosChanged, [this] { Details << Publisher.DetailText; });
    }
    // Returns false when Start refuses to begin. Otherwise it accepts a Finished signal already
    // emitted inside Start, or one that arrives within 5 s of waiting.
    bool Run(const QStringList &Urls, const QString &ProxyHost = {}, const QString &ProxyPort = {})
    {
        QSignalSpy finished(&Publisher, &THttpPublisher::Finished);
        if (!Publisher.Start(Urls, ProxyHost, ProxyPort))
            return false;
        return finished.count() == 1 || finished.wait(5000);
    }
    QTemporaryDir Dir;
    THttpTestServer Server;
    THttpPublisher Publisher;
    QStringList Details;
};

TEST_F(HttpPublishing, ThreeBandsThreeGets)
{
    // The three answers are used in order, one per URL. The 404 in the middle must not stop the
    // third band from being fetched.
    Server.Responses = {{200, "OK", "first<BR>body"}, {404, "Not Found", "nope"}, {200, "OK", "Third<br>page"}};
    const QString url = Server.Base() + QStringLiteral("/rezults.php?call={callsign}&qrgindex={qrgindex}&gazda={username}");
    QStringList urls;
    // Band indices 3, 5 and 7 give three URLs that differ only in qrgindex, each with the username
    // encoded as x%26y.
    for (int band : {3, 5, 7}) {
        TPublishValues v = Band3();
        v.QrgIndex = band;
        urls << ExpandPublishTemplate(url, v, true);
    }
    ASSERT_TRUE(Run(urls));
    EXPECT_EQ(Server.RequestLines, (QList<QByteArray>{"GET /rezults.php?call=AB1CD&qrgindex=3&gazda=x%26y HTTP/1.1",
                                                      "GET /rezults.php?call=AB1CD&qrgindex=5&gazda=x%26y HTTP/1.1",
                                                      "GET /rezults.php?call=AB1CD&qrgindex=7&gazda=x%26y HTTP/1.1"}));
    EXPECT_TRUE(Server.Requests[0].contains("User-Agent: Mozilla/4.0 (compatible; ICS)"));
    // The memo after the 404 still holds the first band's body, with <BR> turned into a newline,
    // followed by the failure block giving the status code and reason.
    EXPECT_TRUE(Details.contains(QStringLiteral("first\nbody\nGET Failed !\nStatusCode   = 404\nReasonPhrase = Not Found")));
    EXPECT_EQ(Publisher.DetailText, QStringLiteral("Third\npage"));
    EXPECT_EQ(Publisher.HeaderText.count(QStringLiteral("X-Test: yes")), 2);
    QFile result(Publisher.ResultFileName);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The result file holds the raw body of the last successful answer, with its <br> unchanged.
    EXPECT_EQ(result.readAll(), QByteArray("Third<br>page"));
    EXPECT_FALSE(Publisher.IsRunning());
}

TEST_F(HttpPublishing, RefusedConnectionDoesNotStopTheNextBand)
{
    Server.Responses = {{200, "OK", "fine"}};
    // The first URL points at a closed port. Its failure reports status code 0 and an empty
    // reason, and the second URL is still fetched.
    ASSERT_TRUE(Run({QStringLiteral("http://127.0.0.1:%1/a").arg(ClosedPort()), Server.Base() + QStringLiteral("/b")}));
    ASSERT_EQ(Server.RequestLines.size(), 1);
    EXPECT_TRUE(Details.join(QLatin1Char('|')).contains(QStringLiteral("GET Failed !\nStatusCode   = 0\nReasonPhrase = ")));
    EXPECT_EQ(Publisher.DetailText, QStringLiteral("fine"));
}

TEST_F(HttpPublishing, ProxyCarriesTheRequest)
{
    Server.Responses = {{200, "OK", "via proxy"}};
    // With a proxy host and port given, the test server acts as the proxy. The request line
    // carries the absolute URL, and the target host itself is not contacted.
    ASSERT_TRUE(Run({QStringLiteral("http://results.example.invalid/rezults.php?x=1")}, QStringLiteral("127.0.0.1"),
                    QString::number(Server.Port())));
    ASSERT_EQ(Server.RequestLines.size(), 1);
    EXPECT_EQ(Server.RequestLines[0], QByteArray("GET http://results.example.invalid/rezults.php?x=1 HTTP/1.1"));
    EXPECT_EQ(Publisher.DetailText, QStringLiteral("via proxy"));
}

TEST_F(HttpPublishing, EventLoopRunsDuringASlowAnswerAndATimeoutEnds)
{
    // The answer is delayed by 300 ms. A 20 ms timer must tick at least five times meanwhile,
    // which fails if the publisher blocks the event loop while it waits.
    Server.Responses = {{200, "OK", "slow", 300}};
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    ASSERT_TRUE(Run({Server.Base() + QStringLiteral("/slow")}));
    EXPECT_GE(ticks, 5);
    EXPECT_EQ(Publisher.DetailText, QStringLiteral("slow"));

    // No answer comes for this request. With TimeoutMs at 300 the GET must end as a failure well
    // within the 3 s bound.
    Server.Responses = {{200, "OK", "", 0, true}};
    Publisher.TimeoutMs = 300;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(Run({Server.Base() + QStringLiteral("/never")}));
    EXPECT_LT(clock.elapsed(), 3000);
    EXPECT_TRUE(Publisher.DetailText.startsWith(QStringLiteral("GET Failed !")));
}

TEST_F(HttpPublishing, PublishButtonComesBackAfterEveryOutcome)
{
    TResultsPublishing publishing;
    publishing.Http.TimeoutMs = 2000;
    TPublishSettings settings;
    settings.ProgramFolder = Dir.path();
    settings.ResultFileName = Dir.filePath(QStringLiteral("Result.htm"));
    settings.PublishToWeb = true;
    // Two checked bands give two GETs whenever the command holds a URL the server can answer.
    settings.CheckedBands[3] = settings.CheckedBands[9] = true;
    // Settings is read through a lambda that captures the local settings, so a new
    // PublishToWebCommand set between cases takes effect on the next Publish.
    publishing.Settings = [&] { return settings; };
    publishing.BandValues = [](int n) {
        TPublishValues v = Band3();
        v.QrgIndex = n;
        return v;
    };
    QList<bool> enabled;
    // Every case must record EnablePublish(false) when it starts and EnablePublish(true) when it
    // ends, whether the outcome is success, an error status, a refused connection or no URL.
    publishing.EnablePublish = [&](bool on) { enabled << on; };
    QString header, detail;
    publishing.ShowMemos = [&](const QString &h, const QString &d) {
        header = h;
        detail = d;
    };
    struct Case {
        const char *name;
        QString command;
        QList<TTestResponse> responses;
        int gets;
    };
    // The refused case and the case with no URL reach the server with no request at all, so both
    // expect 0 GETs.
    const QList<Case> cases = {
        {"success", Server.Base() + QStringLiteral("/r?i={qrgindex}"), {{200, "OK", "ok"}}, 2},
        {"not found", Server.Base() + QStringLiteral("/r?i={qrgindex}"), {{404, "Not Found", ""}}, 2},
        {"refused", QStringLiteral("http://127.0.0.1:%1/r").arg(ClosedPort()), {}, 0},
        {"no URL", QStringLiteral("no url at all"), {}, 0},
    };
    for (const Case &c : cases) {
        Server.RequestLines.clear();
        Server.Responses = c.responses;
        settings.PublishToWebCommand = c.command;
        enabled.clear();
        bool done = false;
        publishing.Publish([&] { done = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000)) << c.name;
        EXPECT_EQ(enabled, (QList<bool>{false, true})) << c.name;
        EXPECT_EQ(Server.RequestLines.size(), c.gets) << c.name;
    }
    // After the loop, the memo left by the failing cases begins with the failure text.
    EXPECT_TRUE(detail.startsWith(QStringLiteral("GET Failed !")));
}

// Answers too long to show, endless or never finished: the event loop keeps running (a 10 ms
// heartbeat), the memo shows the head of the body only, the transfer is ended with a word in the
// status line, and a body cut off never replaces the response file.
TEST_F(HttpPublishing, LongEndlessAndSlowAnswersAreCutOffWithoutStallingTheEventLoop)
{
    // 64 KiB is the most of a body that the memo shows and that the result file takes.
    const qint64 head = 64 * 1024;
    const QString tooLong = QStringLiteral("The results server's answer was longer than 64 KiB: cut off");
    struct Case {
        const char *name;
        TTestResponse response;
        int timeoutMs;
        QString status;  // the status line's word; empty: none
        qint64 shown;    // the bytes of the body shown; -1: some, fewer than the head
    };
    // A body of exactly the head's length passes with no status, and one byte more already counts
    // as too long. In the last case the answer trickles in so slowly that the 1 s timeout ends it
    // before the head fills, so only part of the body is shown.
    const Case cases[] = {
        {"as long as the head", {200, "OK", StreamBody(0, head)}, 20000, {}, head},
        {"a byte longer", {200, "OK", StreamBody(0, head + 1)}, 20000, tooLong, head},
        {"20 MB", {200, "OK", StreamBody(0, 20 << 20)}, 20000, tooLong, head},
        {"endless", {200, "OK", {}, 0, false, true, 64 * 1024, 5}, 20000, tooLong, head},
        {"endless and slow", {200, "OK", {}, 0, false, true, 100, 50}, 1000,
         QStringLiteral("The results server did not finish its answer within 1 s: cut off"), -1},
    };
    TResultsPublishing publishing;
    TPublishSettings settings;
    settings.ProgramFolder = Dir.path();
    settings.ResultFileName = Dir.filePath(QStringLiteral("Result.htm"));
    settings.PublishToWeb = true;
    settings.CheckedBands[3] = true;
    settings.PublishToWebCommand = Server.Base() + QStringLiteral("/r");
    publishing.Settings = [&] { return settings; };
    publishing.BandValues = [](int) { return Band3(); };
    QStringList statuses;
    publishing.ShowStatus = [&](const QString &text) { statuses << text; };
    qsizetype longestMemo = 0;
    QString detail;
    publishing.ShowMemos = [&](const QString &h, const QString &d) {
        longestMemo = std::max(longestMemo, h.size() + d.size());
        detail = d;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Server.Responses = {c.response};
        publishing.Http.TimeoutMs = c.timeoutMs;
        statuses.clear();
        longestMemo = 0;
        {
            // The file is reset to "old" before each case, so the last check tells whether this
            // case replaced it.
            QFile old(settings.ResultFileName);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QElapsedTimer clock;
        qint64 longestGap = 0;
        QTimer heartbeat;
        // The heartbeat keeps the longest interval between its ticks. A blocked event loop would
        // show as a gap far above the 10 ms period.
        QObject::connect(&heartbeat, &QTimer::timeout, [&] { longestGap = std::max(longestGap, clock.restart()); });
        clock.start();
        heartbeat.start(10);
        bool done = false;
        publishing.Publish([&] { done = true; }, true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
        // The time from the last tick to the end also counts, so a stall just before completion is
        // not missed.
        longestGap = std::max(longestGap, clock.elapsed());
        EXPECT_LT(longestGap, 200);

        EXPECT_EQ(statuses, c.status.isEmpty() ? QStringList() : QStringList{c.status});
        if (c.shown >= 0) {
            // StreamBody(0, n) gives the first n bytes of the streamed body, so the memo must
            // equal exactly that head.
            EXPECT_EQ(detail, QString::fromLatin1(StreamBody(0, c.shown)));
        } else {
            EXPECT_GT(detail.size(), 0);
            EXPECT_LT(detail.size(), head);
            EXPECT_EQ(detail, QString::fromLatin1(StreamBody(0, detail.size())));
        }
        // The header and detail memos together stay within the head plus 1000 characters, even for
        // a 20 MB answer.
        EXPECT_LE(longestMemo, head + 1000);
        QFile result(settings.ResultFileName);
        ASSERT_TRUE(result.open(QIODevice::ReadOnly));
        // Only a complete answer replaces the file, with its 64 KiB. A cut-off answer leaves "old"
        // in place.
        EXPECT_EQ(result.readAll(), c.status.isEmpty() ? StreamBody(0, head) : QByteArray("old"));
    }
}
