#pragma once
// Asynchronous HTTP: requests are sent from the main thread, transferred by libcurl on one worker
// thread (several at a time), and answered on the main thread through MainQueue, which the
// director drains every frame (tests drain it themselves).
//
// Life of a request: send() takes a reference on it and keeps it, together with its response,
// until the response callback has returned (or, with no callback, until the answer arrived).
// The callback is read when the answer is delivered, so a callback emptied after send() (a screen
// that left) is never called. Reference counts are only touched on the main thread.
//
// "Succeeded" means the transfer completed and the server answered with a 2xx status; a refused
// connection, a time-out, a broken transfer or another status fails, with the reason in
// getErrorBuffer() and the status (0 when there was none) in getResponseCode().
//
// An answer has a size cap by its kind: a zip (a request whose URL path ends in ".zip") may be up
// to getMaxZipSize() bytes, any other answer (the server's JSON, a picture) up to
// getMaxAnswerSize(). The cap counts the bytes as delivered, after any content decoding. A
// transfer that stays below getLowSpeedLimit() bytes per second (receiving nothing included)
// for getTimeoutForRead() seconds is aborted. A capped, aborted or broken transfer fails and its
// response holds no body.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class HttpClient;
class HttpResponse;

class HttpRequest : public Ref {
public:
    enum class Type { GET, POST, PUT, DELETE, UNKNOWN };
    using ccHttpRequestCallback = std::function<void(HttpClient*, HttpResponse*)>;
    using HttpRequestCallback = ccHttpRequestCallback;

    HttpRequest();

    void setRequestType(Type type) { _type = type; }
    Type getRequestType() const { return _type; }
    void setUrl(const std::string& url) { _url = url; }
    const char* getUrl() const { return _url.c_str(); }
    // The body of a POST or PUT (form data is "name=value&..." with percent-encoded values).
    void setRequestData(const char* buffer, size_t len);
    const char* getRequestData() const { return _data.data(); }
    size_t getRequestDataSize() const { return _data.size(); }
    void setTag(const std::string& tag) { _tag = tag; }
    const char* getTag() const { return _tag.c_str(); }
    void setUserData(void* userData) { _userData = userData; }
    void* getUserData() const { return _userData; }
    // Extra header lines ("Name: value").
    void setHeaders(const std::vector<std::string>& headers) { _headers = headers; }
    const std::vector<std::string>& getHeaders() const { return _headers; }

    void setResponseCallback(const ccHttpRequestCallback& callback) { _callback = callback; }
    const ccHttpRequestCallback& getCallback() const { return _callback; }

    // Percent (0..100) of the body received so far while the request is in flight; 100 once it
    // has arrived whole. Stays 0 while the server has not said how long the body is.
    float getDownloadProgress() const { return _progress.load(std::memory_order_relaxed); }
    void setDownloadProgress(float percent) { _progress.store(percent, std::memory_order_relaxed); }

private:
    Type _type = Type::GET;
    std::string _url;
    std::vector<char> _data;
    std::string _tag;
    void* _userData = nullptr;
    std::vector<std::string> _headers;
    ccHttpRequestCallback _callback;
    std::atomic<float> _progress{0.0f};
};

class HttpResponse : public Ref {
public:
    explicit HttpResponse(HttpRequest* request);  // retains the request
    ~HttpResponse() override;

    HttpRequest* getHttpRequest() const { return _request; }
    bool isSucceed() const { return _succeed; }
    std::vector<char>* getResponseData() { return &_data; }
    const std::vector<char>& responseData() const { return _data; }
    std::string getResponseDataString() const { return std::string(_data.begin(), _data.end()); }
    std::vector<char>* getResponseHeader() { return &_header; }
    long getResponseCode() const { return _code; }
    const char* getErrorBuffer() const { return _error.c_str(); }

    // Filled by the client.
    void setSucceed(bool succeed) { _succeed = succeed; }
    void setResponseCode(long code) { _code = code; }
    void setErrorBuffer(const std::string& error) { _error = error; }

private:
    HttpRequest* _request;
    bool _succeed = false;
    std::vector<char> _data;
    std::vector<char> _header;
    long _code = 0;
    std::string _error;
};

class HttpClient {
public:
    static HttpClient* getInstance();
    // Stops the worker and drops every request not yet answered, calling no callback (tests,
    // shutdown). The next getInstance() starts a fresh client.
    static void destroyInstance();

    // Main thread only.
    void send(HttpRequest* request);

    // Seconds to wait for the connection; seconds a transfer may stay below the speed floor
    // (receiving nothing at all included) before it fails. Both apply to requests sent afterwards,
    // as do the limits below.
    void setTimeoutForConnect(int seconds);
    int getTimeoutForConnect() const { return _connectTimeout.load(); }
    void setTimeoutForRead(int seconds);
    int getTimeoutForRead() const { return _readTimeout.load(); }
    // The speed floor, in bytes per second (at least 1).
    void setLowSpeedLimit(long bytesPerSecond);
    long getLowSpeedLimit() const { return _lowSpeedLimit.load(); }
    // The largest answer accepted, in bytes: a zip, and any other answer.
    void setMaxZipSize(size_t bytes);
    size_t getMaxZipSize() const { return _maxZipSize.load(); }
    void setMaxAnswerSize(size_t bytes);
    size_t getMaxAnswerSize() const { return _maxAnswerSize.load(); }
    // Whether a request for this URL is a zip download (its path ends in ".zip").
    static bool isZipUrl(const std::string& url);

    // Requests sent whose callback has not been delivered yet.
    size_t getPendingRequestCount() const;
    // Of them, those still waiting for their answer (not yet finished by the worker).
    size_t getUnansweredRequestCount() const;
    // Main thread only: delivers now the answers that are in, in the order their requests were
    // sent, and returns how many (a headless run that decides itself between which frames its
    // answers land; the main-thread queue delivers the rest as ever).
    size_t deliverAnswers();

    // Percent-encodes text for a URL query or a form value (letters, digits and "-._~" stay).
    static std::string urlEncode(const std::string& text);

    static constexpr int kDefaultConnectTimeout = 30;
    static constexpr int kDefaultReadTimeout = 60;
    static constexpr long kDefaultLowSpeedLimit = 512;
    static constexpr size_t kDefaultMaxAnswerSize = size_t(4) << 20;
    static constexpr size_t kDefaultMaxZipSize = size_t(128) << 20;

    struct Transfer;

private:
    HttpClient();
    ~HttpClient();
    void workerLoop();
    size_t deliverCompleted();
    static void pump();

    std::atomic<int> _connectTimeout{kDefaultConnectTimeout};
    std::atomic<int> _readTimeout{kDefaultReadTimeout};
    std::atomic<long> _lowSpeedLimit{kDefaultLowSpeedLimit};
    std::atomic<size_t> _maxAnswerSize{kDefaultMaxAnswerSize};
    std::atomic<size_t> _maxZipSize{kDefaultMaxZipSize};

    mutable std::mutex _mutex;
    std::vector<Transfer*> _queued;     // sent, not yet picked up by the worker
    std::vector<Transfer*> _completed;  // finished, waiting for the main thread
    size_t _pending = 0;                // sent and not yet delivered
    uint64_t _sent = 0;                 // requests sent so far: each transfer's number
    bool _stop = false;
    void* _multi = nullptr;             // CURLM*, owned by the worker
    std::thread _worker;
};

}  // namespace engine
