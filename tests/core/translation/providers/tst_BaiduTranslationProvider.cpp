#include "base/util/OperationCanceledError.h"
#include "core/translation/providers/BaiduTranslationProvider.h"
#include "core/translation/providers/InvalidCredentialError.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTest>

using Ostrane::Core::BaiduTranslationProvider;
using Ostrane::Core::ImageTranslationFailure;
using Ostrane::Core::ImageTranslationResult;
using Ostrane::Core::InvalidCredentialError;
using Ostrane::Core::OperationCanceledError;
using Ostrane::Core::TextTranslationResult;
using Ostrane::Core::TranslationTextPair;
using Tamrix::Test::LogWatch;
using Tamrix::Test::LoopbackHttpServer;
using Reply = LoopbackHttpServer::Reply;

Q_DECLARE_METATYPE(ImageTranslationFailure)
Q_DECLARE_METATYPE(QList<TranslationTextPair>)

namespace {

template<typename T> T Result(const QFuture<T>& future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 30000))
        qFatal("the operation did not finish");
    return future.result();
}

Reply Json(const QByteArray& body)
{
    return Reply::Body(200, body);
}

std::unique_ptr<BaiduTranslationProvider> Provider(const QUrl& origin, int timeoutMs = 20000)
{
    return std::make_unique<BaiduTranslationProvider>(u"A"_qs, u"K"_qs, nullptr, timeoutMs, origin);
}

// An origin where nothing listens any more.
QUrl RefusingOrigin()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QUrl(u"http://127.0.0.1:%1"_qs.arg(port));
}

// What the HTTP library sends of its own accord.
const QList<QByteArray> TransportHeaders{"host",       "content-length",  "connection",   "accept-encoding",
                                         "user-agent", "accept-language", "content-type", "authorization"};

} // namespace

class tst_BaiduTranslationProvider : public QObject
{
    Q_OBJECT

private slots:
    void textRequestCarriesTheBodyAndTheBearerKey()
    {
        LoopbackHttpServer server;
        server.Enqueue(Json("{\"from\":\"en\",\"trans_result\":[{\"src\":\"Hello\",\"dst\":\"你好\"}]}"));
        BaiduTranslationProvider provider(u" A "_qs, u"\tK "_qs, nullptr, 20000, server.Url(QString()));

        const TextTranslationResult result = Result(provider.TranslateTextAsync(u"Hello"_qs, u"auto"_qs, u"zh"_qs, {}));
        QVERIFY(result.Success);
        QCOMPARE(result.Text, u"你好"_qs);
        QCOMPARE(result.DetectedLanguage, u"en"_qs);

        QCOMPARE(server.Requests().size(), 1);
        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Method, QByteArrayLiteral("POST"));
        QCOMPARE(sent.Path, QByteArrayLiteral("/ait/api/aiTextTranslate"));
        QCOMPARE(sent.Body,
                 QByteArrayLiteral(
                     "{\"appid\":\"A\",\"q\":\"Hello\",\"from\":\"auto\",\"to\":\"zh\",\"model_type\":\"llm\"}"));
        QCOMPARE(sent.Header("Content-Type"), QByteArrayLiteral("application/json"));
        QCOMPARE(sent.Header("Authorization"), QByteArrayLiteral("Bearer K"));
        for (const auto& [name, value] : sent.RequestHeaders)
            QVERIFY2(TransportHeaders.contains(name.toLower()), name.constData());
    }

    void pictureRequestCarriesTheBytesInBase64()
    {
        LoopbackHttpServer server;
        server.Enqueue(Json("{\"error_code\":\"0\",\"data\":{}}"));
        const auto provider = Provider(server.Url(QString()));
        const QByteArray picture("\x89PNG\r\n\x1a\n\xff\x00pixels", 16);

        Result(provider->TranslateImageAsync(picture, u"ja"_qs, u"zh"_qs, {}));
        QCOMPARE(server.Requests().size(), 1);
        const LoopbackHttpServer::Request sent = server.Requests().constFirst();
        QCOMPARE(sent.Path, QByteArrayLiteral("/ait/api/picture/translate"));
        QCOMPARE(sent.Body,
                 QByteArrayLiteral("{\"from\":\"jp\",\"to\":\"zh\",\"appid\":\"A\",\"content\":\"") +
                     picture.toBase64() +
                     QByteArrayLiteral("\",\"paste\":1,\"need_intervene\":0,\"view_type\":1,\"model_type\":\"nmt\"}"));
        QCOMPARE(sent.Header("Authorization"), QByteArrayLiteral("Bearer K"));
    }

    void textReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QList<TranslationTextPair>>("pairs");

        const QString rate = u"访问频率受限，请稍后重试"_qs;
        QTest::newRow("code as text") << QByteArray("{\"error_code\":\"54003\",\"error_msg\":\"limit\"}") << u"Hi"_qs
                                      << false << QString() << u"54003"_qs << rate << QList<TranslationTextPair>{};
        QTest::newRow("code as number") << QByteArray("{\"error_code\":54003}") << u"Hi"_qs << false << QString()
                                        << u"54003"_qs << rate << QList<TranslationTextPair>{};
        QTest::newRow("zero is a failure too")
            << QByteArray("{\"error_code\":\"0\",\"error_msg\":\"odd\"}") << u"Hi"_qs << false << QString() << u"0"_qs
            << u"百度翻译错误 [0]: odd"_qs << QList<TranslationTextPair>{};
        QTest::newRow("null code without detail")
            << QByteArray("{\"error_code\":null}") << u"Hi"_qs << false << QString() << u"UNKNOWN"_qs
            << u"百度翻译错误 [UNKNOWN]: 百度翻译返回错误"_qs << QList<TranslationTextPair>{};
        QTest::newRow("error string second")
            << QByteArray("{\"error\":\"54001\",\"trans_result\":[]}") << u"Hi"_qs << false << QString() << u"54001"_qs
            << u"API Key 鉴权失败，请检查 API Key 和 APP ID 是否正确匹配"_qs << QList<TranslationTextPair>{};
        QTest::newRow("two sentences")
            << QByteArray(
                   "{\"trans_result\":[{\"src\":\"One.\",\"dst\":\"一。\"},{\"src\":\"Two.\",\"dst\":\"二。\"}]}")
            << u"One. Two."_qs << true << u"一。\n二。"_qs << QString() << QString()
            << QList<TranslationTextPair>{{0, 4, 0, 2}, {5, 4, 3, 2}};
        QTest::newRow("repeated sentence pairs with its second occurrence")
            << QByteArray("{\"trans_result\":[{\"src\":\"Hi.\",\"dst\":\"嗨。\"},{\"src\":\"Hi.\",\"dst\":\"嗨！\"}]}")
            << u"Hi. Hi."_qs << true << u"嗨。\n嗨！"_qs << QString() << QString()
            << QList<TranslationTextPair>{{0, 3, 0, 2}, {4, 3, 3, 2}};
        QTest::newRow("blank dst adds text but no pair and keeps the cursor")
            << QByteArray("{\"trans_result\":[{\"src\":\"A.\",\"dst\":\"  \"},{\"src\":\"A.\",\"dst\":\"甲。\"}]}")
            << u"A. B."_qs << true << u"  \n甲。"_qs << QString() << QString()
            << QList<TranslationTextPair>{{0, 2, 3, 2}};
        QTest::newRow("element without dst is skipped, a null dst is empty")
            << QByteArray("{\"trans_result\":[{\"src\":\"A.\"},{\"src\":\"A.\",\"dst\":null},{\"dst\":\"乙\"}]}")
            << u"A."_qs << true << u"乙"_qs << QString() << QString() << QList<TranslationTextPair>{};
        QTest::newRow("no trans_result quotes the body")
            << QByteArray("{\"result\":1}") << u"Hi"_qs << false << QString() << u"PARSE_ERROR"_qs
            << u"百度翻译响应格式异常: {\"result\":1}"_qs << QList<TranslationTextPair>{};
        const QByteArray longBody = "{\"note\":\"" + QByteArray(300, 'x') + "\"}";
        QTest::newRow("a long body is quoted up to 200 characters")
            << longBody << u"Hi"_qs << false << QString() << u"PARSE_ERROR"_qs
            << u"百度翻译响应格式异常: "_qs + QString::fromLatin1(longBody.left(200)) + u"…"_qs
            << QList<TranslationTextPair>{};
    }

    void textReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, source);
        QFETCH(bool, success);
        QFETCH(QString, text);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QList<TranslationTextPair>, pairs);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(source, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.Success, success);
        QCOMPARE(result.Text, text);
        QCOMPARE(result.ErrorCode, code);
        QCOMPARE(result.ErrorMessage, message);
        QCOMPARE(result.Pairs, pairs);
    }

    void unreadableTextReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<html><body>502 Bad Gateway</body></html>");
        QTest::newRow("number as dst") << QByteArray("{\"trans_result\":[{\"src\":\"Hi\",\"dst\":5}]}");
        QTest::newRow("element not an object") << QByteArray("{\"trans_result\":[\"Hi\"]}");
        QTest::newRow("number as error_msg") << QByteArray("{\"error_code\":\"52001\",\"error_msg\":7}");
        QTest::newRow("code beyond 32 bits") << QByteArray("{\"error_code\":9999999999}");
    }

    void unreadableTextReplies()
    {
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.ErrorCode, u"PARSE_ERROR"_qs);
        const QString prefix = u"解析百度翻译响应失败: "_qs;
        QVERIFY2(result.ErrorMessage.startsWith(prefix) && result.ErrorMessage.size() > prefix.size(),
                 qPrintable(result.ErrorMessage));
    }

    void pictureReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<ImageTranslationFailure>("failure");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("detected");

        using F = ImageTranslationFailure;
        QTest::newRow("too large") << QByteArray("{\"error_code\":\"55005\",\"error_msg\":\"image too big\"}")
                                   << F::TooLarge << u"[55005] image too big"_qs << QString();
        QTest::newRow("numeric code, no detail")
            << QByteArray("{\"error_code\":55005}") << F::TooLarge << u"[55005] "_qs << QString();
        QTest::newRow("zero without picture or contents")
            << QByteArray("{\"error_code\":\"0\",\"contents\":[]}") << F::NoText << u"error_code=0 且 contents 为空"_qs
            << QString();
        QTest::newRow("no code, no picture")
            << QByteArray("{\"from\":\"en\"}") << F::NoText << u"error_code=0 且 contents 为空"_qs << QString();
        QTest::newRow("contents without picture") << QByteArray("{\"error_code\":\"0\",\"contents\":[{\"src\":\"a\"}]}")
                                                  << F::Unknown << u"响应中缺少 paste_img"_qs << QString();
        QTest::newRow("success") << QByteArray("{\"error_code\":0,\"from\":\"jp\",\"paste_img\":\"cGl4ZWxz\"}")
                                 << F::None << QString() << u"ja"_qs;
        const QList<std::pair<const char*, F>> table{
            {"54001", F::AuthFailed},  {"55002", F::AuthFailed},
            {"55007", F::AuthFailed},  {"55001", F::LanguageUnsupported},
            {"52003", F::Server},      {"53001", F::Server},
            {"55003", F::NoText},      {"54003", F::RateLimited},
            {"59004", F::RateLimited}, {"54004", F::Quota},
            {"55004", F::Upstream},    {"55006", F::ServiceNotEnabled},
            {"52001", F::Unknown},     {"5500", F::Unknown},
            {"550050", F::Unknown},    {"5400 ", F::Unknown},
        };
        for (const auto& [code, kind] : table) {
            QTest::addRow("code %s", code) << ("{\"error_code\":\"" + QByteArray(code) + "\",\"error_msg\":\"m\"}")
                                           << kind << u"[%1] m"_qs.arg(QLatin1String(code)) << QString();
        }
    }

    void pictureReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(ImageTranslationFailure, failure);
        QFETCH(QString, message);
        QFETCH(QString, detected);
        LoopbackHttpServer server;
        // The answer comes late enough to show in the elapsed time.
        Reply reply = Json(body);
        reply.Chunks = {{body, 60}};
        server.Enqueue(reply);
        const auto provider = Provider(server.Url(QString()));

        const ImageTranslationResult result =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"auto"_qs, u"zh"_qs, {}));
        QCOMPARE(result.Failure, failure);
        QCOMPARE(result.Success, failure == ImageTranslationFailure::None);
        QCOMPARE(result.ErrorMessage, message);
        QCOMPARE(result.DetectedLanguage, detected);
        QCOMPARE(result.ImageBytes, result.Success ? QByteArray("pixels") : QByteArray());
        QVERIFY2(result.ElapsedMs >= 60, qPrintable(QString::number(result.ElapsedMs)));
    }

    void unreadablePictureReplies_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("html page") << QByteArray("<html>oops</html>");
        QTest::newRow("broken base64") << QByteArray("{\"error_code\":\"0\",\"paste_img\":\"**not base64**\"}");
        QTest::newRow("code of the wrong type") << QByteArray("{\"error_code\":true}");
    }

    void unreadablePictureReplies()
    {
        QFETCH(QByteArray, body);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const ImageTranslationResult result =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"auto"_qs, u"zh"_qs, {}));
        QCOMPARE(result.Failure, ImageTranslationFailure::Unknown);
        QVERIFY2(result.ErrorMessage.startsWith(u"解析图片翻译响应失败: "_qs), qPrintable(result.ErrorMessage));
    }

    void emptyInputSendsNothing()
    {
        LoopbackHttpServer server;
        server.Enqueue(Json("{\"trans_result\":[{\"src\":\" \",\"dst\":\" \"}]}"));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult text = Result(provider->TranslateTextAsync(QString(), u"auto"_qs, u"zh"_qs, {}));
        QVERIFY(text.Success);
        QCOMPARE(text.Text, u""_qs);
        QVERIFY(text.DetectedLanguage.isNull());
        QVERIFY(text.Pairs.isEmpty());
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray(), u"auto"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Unknown);
        QCOMPARE(picture.ErrorMessage, u"图片数据为空"_qs);
        QCOMPARE(picture.ElapsedMs, 0);
        QVERIFY(server.Requests().isEmpty());

        QVERIFY(Result(provider->TranslateTextAsync(u" "_qs, u"auto"_qs, u"zh"_qs, {})).Success);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(server.Requests().constFirst().Body.contains("\"q\":\" \""));
    }

    void timeOutIsReportedInWholeSeconds()
    {
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        const auto provider = Provider(server.Url(QString()), 1500);
        const QString message = u"翻译请求超时（1 秒），请检查网络后重试"_qs;

        const TextTranslationResult text = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(text.ErrorCode, u"TIMEOUT"_qs);
        QCOMPARE(text.ErrorMessage, message);
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Timeout);
        QCOMPARE(picture.ErrorMessage, message);
        // The client's deadline is a coarse timer, which may fire up to 5 % early.
        QVERIFY2(picture.ElapsedMs >= 1400, qPrintable(QString::number(picture.ElapsedMs)));
    }

    void callerCancelEndsCanceled_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::newRow("text") << false;
        QTest::newRow("picture") << true;
    }

    void callerCancelEndsCanceled()
    {
        QFETCH(bool, picture);
        LoopbackHttpServer server;
        Reply silent;
        silent.NoAnswer = true;
        server.Enqueue(silent);
        const auto provider = Provider(server.Url(QString()));
        std::stop_source stop;
        QSignalSpy received(&server, &LoopbackHttpServer::RequestReceived);

        QFuture<void> done =
            picture ? QFuture<void>(provider->TranslateImageAsync("png", u"en"_qs, u"zh"_qs, stop.get_token()))
                    : QFuture<void>(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, stop.get_token()));
        QVERIFY(received.wait(20000));
        stop.request_stop();
        QVERIFY(QTest::qWaitFor([&] { return done.isFinished(); }, 20000));
        QVERIFY_THROWS_EXCEPTION(OperationCanceledError, done.waitForFinished());
    }

    void refusedConnectionIsANetworkFailure()
    {
        const auto provider = Provider(RefusingOrigin());

        LogWatch textLog;
        const TextTranslationResult text = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(text.ErrorCode, u"NETWORK"_qs);
        QVERIFY2(text.ErrorMessage.startsWith(u"网络请求失败: "_qs) && text.ErrorMessage.size() > 8,
                 qPrintable(text.ErrorMessage));
        QVERIFY(textLog.Contains(u"ERROR"_qs, u"BaiduTranslationProvider.TranslateTextAsync 异常"_qs));

        LogWatch pictureLog;
        const ImageTranslationResult picture =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(picture.Failure, ImageTranslationFailure::Network);
        QCOMPARE(u"网络请求失败: "_qs + picture.ErrorMessage, text.ErrorMessage);
        QVERIFY(pictureLog.Contains(u"ERROR"_qs, u"BaiduTranslationProvider.TranslateImageAsync 异常"_qs));
    }

    void repliesAreCapped()
    {
        // Beyond the text limit, within the picture limit.
        const QByteArray picture(5 * 1024 * 1024, 'p');
        const QByteArray body =
            "{\"error_code\":\"0\",\"paste_img\":\"" + picture.toBase64().left(5 * 1024 * 1024) + "\"}";
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult text = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(text.ErrorCode, u"NETWORK"_qs);
        QCOMPARE(text.ErrorMessage, u"网络请求失败: 响应过大（超过 4 MiB）"_qs);
        const ImageTranslationResult image =
            Result(provider->TranslateImageAsync(QByteArray("png"), u"en"_qs, u"zh"_qs, {}));
        QVERIFY2(image.Success, qPrintable(image.ErrorMessage));
    }

    void blankCredentialsAreRefused_data()
    {
        QTest::addColumn<QString>("appId");
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("argument");
        QTest::newRow("no app id") << QString() << u"K"_qs << u"appId 不能为空"_qs << u"appId"_qs;
        QTest::newRow("app id tested first") << u"  "_qs << u""_qs << u"appId 不能为空"_qs << u"appId"_qs;
        QTest::newRow("blank key") << u"A"_qs << u" \t"_qs << u"apiKey 不能为空"_qs << u"apiKey"_qs;
    }

    void blankCredentialsAreRefused()
    {
        QFETCH(QString, appId);
        QFETCH(QString, apiKey);
        QFETCH(QString, message);
        QFETCH(QString, argument);
        try {
            BaiduTranslationProvider provider(appId, apiKey, nullptr, 30000);
            QFAIL("constructed");
        } catch (const InvalidCredentialError& error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
            QCOMPARE(error.ArgumentName(), argument);
        }
    }

    void validationSendsOneHello_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("message");
        QTest::newRow("accepted") << QByteArray("{\"trans_result\":[{\"src\":\"Hello\",\"dst\":\"你好\"}]}") << true
                                  << QString();
        QTest::newRow("rejected key") << QByteArray("{\"error_code\":\"54001\",\"error_msg\":\"Invalid Sign\"}")
                                      << false << u"API Key 鉴权失败，请检查 API Key 和 APP ID 是否正确匹配"_qs;
    }

    void validationSendsOneHello()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        QFETCH(QString, message);
        LoopbackHttpServer server;
        server.Enqueue(Json(body));
        const auto provider = Provider(server.Url(QString()));

        const auto [ok, why] = Result(provider->ValidateAsync({}));
        QCOMPARE(ok, valid);
        QCOMPARE(why, message);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(server.Requests().constFirst().Body.contains("\"q\":\"Hello\",\"from\":\"auto\",\"to\":\"zh\""));
    }

    void untrustedCertificateIsANetworkFailure()
    {
        const QString key = Tamrix::Test::ScratchPath(u"key.pem"_qs);
        const QString certificate = Tamrix::Test::ScratchPath(u"cert.pem"_qs);
        QProcess openssl;
        openssl.start(u"openssl"_qs, {u"req"_qs, u"-x509"_qs, u"-newkey"_qs, u"rsa:2048"_qs, u"-nodes"_qs,
                                      u"-keyout"_qs, key, u"-out"_qs, certificate, u"-days"_qs, u"1"_qs, u"-subj"_qs,
                                      u"/CN=127.0.0.1"_qs, u"-addext"_qs, u"subjectAltName=IP:127.0.0.1"_qs});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
        QFile keyFile(key), certificateFile(certificate);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certificateFile.open(QIODevice::ReadOnly));
        QSslConfiguration configuration;
        configuration.setLocalCertificate(QSslCertificate(certificateFile.readAll()));
        configuration.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        QSslServer server;
        server.setSslConfiguration(configuration);
        QVERIFY(server.listen(QHostAddress::LocalHost, 0));
        QSignalSpy handshakes(&server, &QSslServer::startedEncryptionHandshake);
        const auto provider = Provider(QUrl(u"https://127.0.0.1:%1"_qs.arg(server.serverPort())));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.ErrorCode, u"NETWORK"_qs);
        QVERIFY(handshakes.count() > 0);
    }

    void redirectToAnotherOriginIsNotFollowed()
    {
        LoopbackHttpServer elsewhere;
        elsewhere.Enqueue(Json("{\"trans_result\":[{\"src\":\"Hi\",\"dst\":\"嗨\"}]}"));
        LoopbackHttpServer server;
        Reply moved = Reply::Body(302, QByteArray());
        moved.ReplyHeaders.append({"Location", elsewhere.Url(u"/ait/api/aiTextTranslate"_qs).toEncoded()});
        server.Enqueue(moved);
        const auto provider = Provider(server.Url(QString()));

        const TextTranslationResult result = Result(provider->TranslateTextAsync(u"Hi"_qs, u"en"_qs, u"zh"_qs, {}));
        QCOMPARE(result.ErrorCode, u"NETWORK"_qs);
        QCOMPARE(server.Requests().size(), 1);
        QVERIFY(elsewhere.Requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(tst_BaiduTranslationProvider)
#include "tst_BaiduTranslationProvider.moc"
