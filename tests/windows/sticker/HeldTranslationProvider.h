#pragma once

#include "core/translation/TranslationService.h"

#include <QList>
#include <QPromise>

#include <memory>
#include <stdexcept>
#include <stop_token>

// A translation provider whose answers the test gives, one request at a
// time and in any order.
class HeldTranslationProvider final : public Ostrane::Core::ITranslationProvider
{
public:
    struct Request
    {
        QString Text, From, To;
        std::stop_token Cancel;
        std::shared_ptr<QPromise<Ostrane::Core::TextTranslationResult>> Answer;
    };
    QList<Request> Requests;

    Ostrane::Core::TranslationProvider Kind() const override { return Ostrane::Core::TranslationProvider::Baidu; }
    QFuture<std::pair<bool, QString>> ValidateAsync(std::stop_token) override
    {
        return QtFuture::makeReadyFuture(std::pair<bool, QString>(true, QString()));
    }

    QFuture<Ostrane::Core::TextTranslationResult> TranslateTextAsync(const QString& text, const QString& from,
                                                                     const QString& to, std::stop_token cancel) override
    {
        auto promise = std::make_shared<QPromise<Ostrane::Core::TextTranslationResult>>();
        promise->start();
        Requests.append({text, from, to, cancel, promise});
        return promise->future();
    }

    QFuture<Ostrane::Core::ImageTranslationResult> TranslateImageAsync(const QByteArray&, const QString&,
                                                                       const QString&, std::stop_token) override
    {
        return QtFuture::makeReadyFuture(Ostrane::Core::ImageTranslationResult{});
    }

    void Answer(qsizetype request, const Ostrane::Core::TextTranslationResult& result)
    {
        Requests[request].Answer->addResult(result);
        Requests[request].Answer->finish();
    }
    void Translate(qsizetype request, const QString& text)
    {
        Answer(request, Ostrane::Core::TextTranslationResult::Ok(text));
    }
    // Finishes without any result.
    void End(qsizetype request) { Requests[request].Answer->finish(); }
    void Throw(qsizetype request, const char* message)
    {
        Requests[request].Answer->setException(std::make_exception_ptr(std::runtime_error(message)));
        Requests[request].Answer->finish();
    }
};
