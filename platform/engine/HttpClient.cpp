/*
 * Runs HTTP requests through libcurl on one worker thread and gives the answers back on the main
 * thread. send() copies a request into a Transfer and puts it in _queued; workerLoop() takes it
 * from there, setUp() configures its easy handle, the multi handle runs it, and finish() fills the
 * response before the Transfer goes into _completed. A posted pump() or a direct deliverAnswers()
 * then leads to deliverCompleted(), which calls the callback and releases the response. _mutex
 * guards the two lists, _pending, _sent and _stop, while g_instanceMutex guards the instance
 * pointer.
 */
#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/Log.h"
#include "engine/MainQueue.h"

namespace engine {

// ---------------------------------------------------------------- request / response

HttpRequest::HttpRequest() = default;

void HttpRequest::setRequestData(const char* buffer, size_t len) {
    // A null buffer clears the body whatever len says. Otherwise the bytes are copied, so the
    // caller's buffer may go away afterwards.
    if (!buffer) len = 0;
    _data.assign(buffer, buffer + len);
}

HttpResponse::HttpResponse(HttpRequest* request) : _request(request) {
    if (_request) _request->retain();
}

HttpResponse::~HttpResponse() {
    if (_request) _request->release();
}

// ---------------------------------------------------------------- transfers

// Everything the worker needs, copied from the request on the main thread, so that the worker
// never reads a request field the main thread may change (only the atomic progress is shared).
struct HttpClient::Transfer {
    // Kept alive by the reference that response holds; the Transfer itself takes none.
    HttpRequest* request = nullptr;
    HttpResponse* response = nullptr;
    HttpRequest::Type type = HttpRequest::Type::GET;
    std::string url;
    std::vector<char> body;
    std::vector<std::string> headers;
    int connectTimeout = kDefaultConnectTimeout;
    int readTimeout = kDefaultReadTimeout;
    long lowSpeedLimit = kDefaultLowSpeedLimit;
    size_t maxSize = kDefaultMaxAnswerSize;
    uint64_t number = 0;  // in the order of sending

    CURL* easy = nullptr;
    // libcurl does not copy this list, so it must outlive the easy handle's transfer and is freed
    // with the Transfer.
    curl_slist* headerList = nullptr;
    bool tooLarge = false;  // the body went past maxSize and the transfer was cut
    std::vector<char> data;
    std::vector<char> headerBytes;
    // libcurl writes here through the pointer given in setUp(), so the Transfer must stay at its
    // address while the easy handle exists.
    char errorBuffer[CURL_ERROR_SIZE] = {0};

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
    }
};

namespace {

std::mutex g_instanceMutex;
HttpClient* g_instance = nullptr;

size_t onBody(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<HttpClient::Transfer*>(userdata);
    const size_t n = size * nmemb;
    // Compares with the room left instead of adding sizes, which could overflow; the min keeps the
    // unsigned subtraction from wrapping. With a cap of 10 and 8 bytes held the room is 2: a chunk
    // of 2 fits, one of 3 cuts the transfer.
    if (n > t->maxSize - std::min(t->maxSize, t->data.size())) {
        t->tooLarge = true;
        return 0;  // libcurl stops the transfer with a write error
    }
    t->data.insert(t->data.end(), ptr, ptr + n);
    return n;
}

size_t onHeader(char* ptr, size_t size, size_t nmemb, void* userdata) {
    auto* t = static_cast<HttpClient::Transfer*>(userdata);
    // libcurl passes the status line and the headers of each answer it receives, so after a
    // redirect those of the earlier answers are in here too.
    t->headerBytes.insert(t->headerBytes.end(), ptr, ptr + size * nmemb);
    return size * nmemb;
}

int onProgress(void* clientp, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t) {
    auto* t = static_cast<HttpClient::Transfer*>(clientp);
    // The total is 0 while the length is unknown, which would otherwise divide by zero. With a
    // known total, 512 of 2048 bytes gives 25.
    if (dltotal > 0) {
        float percent = static_cast<float>(static_cast<double>(dlnow) * 100.0 / static_cast<double>(dltotal));
        t->request->setDownloadProgress(std::clamp(percent, 0.0f, 100.0f));
    }
    // Any other value would make libcurl abort the transfer.
    return 0;
}

bool setUp(HttpClient::Transfer* t) {
    CURL* e = curl_easy_init();
    if (!e) return false;
    t->easy = e;
    // workerLoop() gets the Transfer back from a finished easy handle through this pointer.
    curl_easy_setopt(e, CURLOPT_PRIVATE, t);
    curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
    // Keeps libcurl from using signals for time-outs, which do not suit a process with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed, so their targets need the same limit on schemes as the first URL.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // At least 1, because libcurl takes 0 as its own default here, and a 0 in the low-speed
    // options below switches that check off.
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::max(1, t->connectTimeout)));
    // A transfer below the speed floor for the read time-out fails (a silent server too); an
    // announced body over the cap is refused before it is read.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, t->lowSpeedLimit));
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max(1, t->readTimeout)));
    // Works on the length the server announces. onBody() counts the bytes that really arrive,
    // which covers an unannounced length and a body that grows when decoded.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<size_t>(t->maxSize, INT64_MAX)));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t);
    // Progress is off by default in libcurl, and onProgress would not be called without this.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t);
    for (const auto& h : t->headers) t->headerList = curl_slist_append(t->headerList, h.c_str());
    if (t->headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headerList);

    switch (t->type) {
    case HttpRequest::Type::POST:
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once.
        // Without it libcurl would look for a terminating zero, which the body need not have.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t->body.empty() ? "" : t->body.data());
        break;
    case HttpRequest::Type::PUT:
        // Replaces just the method word; the body travels the same way as for POST.
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t->body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t->body.empty() ? "" : t->body.data());
        break;
    case HttpRequest::Type::DELETE:
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "DELETE");
        break;
    default:
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        break;
    }
    return true;
}

// Fills the response from a finished transfer (worker thread; the main thread does not look at
// the response before it is handed over under the client's mutex).
void finish(HttpClient::Transfer* t, CURLcode result) {
    // Stays 0 when no status line arrived or the easy handle could not be created.
    long code = 0;
    if (t->easy) curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
    HttpResponse* r = t->response;
    r->setResponseCode(code);
    // Swapping hands the bytes over without copying a possibly large body.
    r->getResponseData()->swap(t->data);
    r->getResponseHeader()->swap(t->headerBytes);
    // Checked first, because a transfer cut by onBody() ends with a plain write error, whose text
    // would hide the real reason.
    if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        r->setSucceed(false);
        r->getResponseData()->clear();
        r->getResponseData()->shrink_to_fit();
        r->setErrorBuffer("answer too large: more than " + std::to_string(t->maxSize) + " bytes");
    } else if (result != CURLE_OK) {
        r->setSucceed(false);
        // libcurl may leave the buffer empty, and then the general text for the result code stands
        // in.
        std::string why = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(result);
        if (result == CURLE_OPERATION_TIMEDOUT) why = "timed out: " + why;
        r->getResponseData()->clear();
        r->getResponseData()->shrink_to_fit();
        r->setErrorBuffer(why);
    } else if (code < 200 || code > 299) {
        // The transfer itself was complete, so the body is kept: a 404 fails with "HTTP status
        // 404" and the callback can still read what the server sent.
        r->setSucceed(false);
        r->setErrorBuffer("HTTP status " + std::to_string(code));
    } else {
        r->setSucceed(true);
        // Needed for bodies of unknown length, for which onProgress() left the value at 0.
        t->request->setDownloadProgress(100.0f);
    }
}

}  // namespace

// ---------------------------------------------------------------- client

HttpClient* HttpClient::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    // The constructor runs with g_instanceMutex held, so nothing in it may call getInstance().
    if (!g_instance) g_instance = new HttpClient();
    return g_instance;
}

void HttpClient::destroyInstance() {
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        client = g_instance;
        g_instance = nullptr;
    }
    // Deleted outside the lock, because the destructor waits for the worker and would hold up
    // others who need the mutex.
    delete client;
}

HttpClient::HttpClient() {
    static std::once_flag curlInit;
    // A client can be destroyed and created again, but the set-up of libcurl and the exit hook
    // happen once per process. The hook destroys whichever client exists at exit.
    std::call_once(curlInit, [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        // The main queue exists before the exit hook is registered, so at exit the worker is
        // stopped before the queue it posts to goes away.
        MainQueue::getInstance();
        std::atexit([] { HttpClient::destroyInstance(); });
    });
    _multi = curl_multi_init();
    // Started last, because the worker reads _multi without a lock.
    _worker = std::thread([this] { workerLoop(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    // Ends the worker's poll at once; otherwise the join could wait up to a second.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
    if (_worker.joinable()) _worker.join();
    // Comes after the join, when the worker has taken its easy handles off and nobody uses the
    // multi handle. The lists below need no lock for the same reason.
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
    // Whatever is left was never answered: release it without calling anyone.
    for (Transfer* t : _queued) {
        t->response->release();
        delete t;
    }
    for (Transfer* t : _completed) {
        t->response->release();
        delete t;
    }
}

void HttpClient::setTimeoutForConnect(int seconds) { _connectTimeout = std::max(1, seconds); }
void HttpClient::setTimeoutForRead(int seconds) { _readTimeout = std::max(1, seconds); }
void HttpClient::setLowSpeedLimit(long bytesPerSecond) { _lowSpeedLimit = std::max(1L, bytesPerSecond); }
void HttpClient::setMaxZipSize(size_t bytes) { _maxZipSize = bytes; }
void HttpClient::setMaxAnswerSize(size_t bytes) { _maxAnswerSize = bytes; }

// Drops the query and fragment, then compares the last four characters without regard to case:
// "pack.ZIP?v=2" is a zip, "load?file=a.zip" is not.
bool HttpClient::isZipUrl(const std::string& url) {
    const std::string path = url.substr(0, url.find_first_of("?#"));
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return std::tolower(c); });
    return tail == ".zip";
}

size_t HttpClient::getPendingRequestCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _pending;
}

size_t HttpClient::getUnansweredRequestCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    // Cannot wrap below zero: a transfer in _completed still counts in _pending, which drops after
    // its delivery.
    return _pending - _completed.size();
}

// Copies the settings as they are now, so later changes to the request or the limits do not touch
// this transfer; the callback is the exception. A null request is ignored.
void HttpClient::send(HttpRequest* request) {
    if (!request) return;
    auto* t = new Transfer();
    t->request = request;
    t->response = new HttpResponse(request);  // holds the client's reference on the request
    t->type = request->getRequestType();
    t->url = request->getUrl();
    t->body.assign(request->getRequestData(), request->getRequestData() + request->getRequestDataSize());
    t->headers = request->getHeaders();
    t->connectTimeout = _connectTimeout.load();
    t->readTimeout = _readTimeout.load();
    t->lowSpeedLimit = _lowSpeedLimit.load();
    // The cap follows the URL as requested, not one reached through a redirect.
    t->maxSize = isZipUrl(t->url) ? _maxZipSize.load() : _maxAnswerSize.load();
    // Reset before queueing; afterwards it could overwrite progress the worker has already
    // reported.
    request->setDownloadProgress(0.0f);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        t->number = ++_sent;
        _queued.push_back(t);
        ++_pending;
    }
    // May be called from another thread, unlike most multi functions. A wake-up sent before the
    // worker starts to poll is not lost: the next poll returns at once.
    curl_multi_wakeup(static_cast<CURLM*>(_multi));
}

void HttpClient::workerLoop() {
    CURLM* multi = static_cast<CURLM*>(_multi);
    std::vector<Transfer*> active;
    for (;;) {
        std::vector<Transfer*> incoming;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stop) break;
            // Taking the whole list keeps the lock short and leaves the set-up outside it.
            incoming.swap(_queued);
        }
        std::vector<Transfer*> failedToStart;
        for (Transfer* t : incoming) {
            if (setUp(t) && curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
                active.push_back(t);
            } else {
                // A request that cannot start is answered like any other failure, through done and
                // the main thread, so its callback still runs. The size less one keeps the final
                // zero.
                std::strncpy(t->errorBuffer, "cannot start the transfer", sizeof t->errorBuffer - 1);
                finish(t, CURLE_FAILED_INIT);
                failedToStart.push_back(t);
            }
        }

        int running = 0;
        curl_multi_perform(multi, &running);

        std::vector<Transfer*> done = std::move(failedToStart);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            if (!t) continue;
            // finish() comes first: it reads the status from the easy handle, and removing the
            // handle makes msg invalid.
            finish(t, msg->data.result);
            curl_multi_remove_handle(multi, t->easy);
            curl_easy_cleanup(t->easy);
            t->easy = nullptr;
            active.erase(std::remove(active.begin(), active.end(), t), active.end());
            done.push_back(t);
        }
        if (!done.empty()) {
            {
                std::lock_guard<std::mutex> lock(_mutex);
                _completed.insert(_completed.end(), done.begin(), done.end());
            }
            // Posted after the transfers are in _completed, or pump() might run first and find
            // nothing. One post covers the whole batch.
            MainQueue::getInstance().post(&HttpClient::pump);
        }
        // Sleeps until a socket is ready, a wake-up comes or a second passes. Unlike
        // curl_multi_wait it also sleeps with no transfers, so an idle worker does not spin.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Stopping: abandon the transfers still running; the destructor releases them.
    for (Transfer* t : active) {
        // An easy handle must leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
        std::lock_guard<std::mutex> lock(_mutex);
        _completed.push_back(t);
    }
}

// Looks the client up when it runs instead of carrying a pointer, because the client may have been
// destroyed since the post; then it does nothing.
void HttpClient::pump() {
    HttpClient* client = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_instanceMutex);
        client = g_instance;
    }
    if (client) client->deliverCompleted();
}

size_t HttpClient::deliverAnswers() { return deliverCompleted(); }

size_t HttpClient::deliverCompleted() {
    std::vector<Transfer*> done;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Empties the shared list, so a later pump() does not deliver these again. If 5 and 3 are
        // in, 3 goes first; 2, still running, comes in a later batch.
        done.swap(_completed);
    }
    // Answers that are in together are delivered in the order their requests were sent.
    std::sort(done.begin(), done.end(), [](const Transfer* a, const Transfer* b) { return a->number < b->number; });
    for (Transfer* t : done) {
        // Read the callback now: one emptied since send() is not called.
        HttpRequest::ccHttpRequestCallback callback = t->request->getCallback();
        // Called without _mutex, so the callback may call send() or read the counts. The local
        // copy keeps the function alive even if the callback replaces it on the request.
        if (callback) callback(this, t->response);
        {
            std::lock_guard<std::mutex> lock(_mutex);
            // Lowered after the callback, so the request being answered still counts as pending
            // inside it.
            --_pending;
        }
        t->response->release();  // and with it the client's reference on the request
        delete t;
    }
    return done.size();
}

// Meant for a single name or value, and once: it also encodes "/", "&" and "%", so a whole URL or
// encoded text would be changed.
std::string HttpClient::urlEncode(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Works on unsigned bytes, so the shift below stays within 0..15. A space (0x20) becomes
    // "%20", and a UTF-8 character becomes one group for each of its bytes.
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    return out;
}

}  // namespace engine
