/*
 * Answers web and file requests on one worker thread and hands the results to the main thread. get
 * queues a Job; the worker reads a file address on the spot, or makes a Transfer that libcurl's
 * multi handle drives to its end. Either way the bytes are digested or decoded on the worker, then
 * deliver posts the answer to the main thread's queue. Cancellation is a flag in the job, looked
 * at between steps and by curl's progress callback.
 */
#include "backends/curl/curl_web.hpp"

#include "backends/curl/curl_library.hpp"
#include "backends/stb/stb_image_decoder.hpp"
#include "platform/log.hpp"
#include "platform/web_address.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <list>
#include <system_error>

namespace pc {
namespace {

enum class Scheme { Http, File, Other };

Scheme scheme_of(std::string_view url) {
    auto colon = url.find("://");
    if (colon == std::string_view::npos) return Scheme::Other;
    std::string s(url.substr(0, colon));
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "http" || s == "https") return Scheme::Http;
    if (s == "file" && url.substr(colon + 3).starts_with('/')) return Scheme::File;
    return Scheme::Other;
}

WebAnswer read_file(const std::string& url, std::size_t max_bytes) {
    WebAnswer a;
    std::string path = url.substr(url.find("://") + 3);
    path = path.substr(0, path.find('?'));  // a query (an image stamp) names no part of the file
    std::error_code ec;
    // The error_code form does not throw; an exception escaping the worker thread would end the
    // program.
    auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        a.error = "Cannot read file " + path + ": " + ec.message();
        return a;
    }
    if (size > max_bytes) {
        a.error = "Answer larger than " + std::to_string(max_bytes) + " bytes";
        return a;
    }
    std::ifstream in(path, std::ios::binary);
    a.bytes.resize(static_cast<std::size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(a.bytes.data()), static_cast<std::streamsize>(size))) {
        a.bytes.clear();
        a.error = "Cannot read file " + path;
    }
    return a;
}

// Runs on the worker thread. A digest takes precedence over the kind, and an answer that already
// failed is left alone, so neither sees the body of an HTTP error.
void decode_if_asked(const CurlWeb::Job& job, WebAnswer& a) {
    if (!a.error.empty()) return;
    std::string error;
    if (job.digest) {
        a.digest = job.digest(a.bytes, error);
        if (!error.empty()) a.error = std::move(error);
        return;
    }
    if (job.kind != WebAnswerKind::Image) return;
    a.texture = decode_image(a.bytes, error);
    if (!a.texture) a.error = error;
}

}  // namespace

// The worker thread: a curl multi handle over every running transfer, made when the first
// web address comes.
struct CurlWeb::Worker {
    // Curl keeps raw pointers to this object and its error buffer, so it must not move or die
    // before its easy handle is cleaned up.
    struct Transfer {
        Job job;
        CURL* easy = nullptr;
        std::vector<std::uint8_t> body;
        std::size_t max_bytes = 0;
        bool too_large = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    CurlWeb& owner;
    const CurlLibrary* curl = nullptr;  // worker thread only
    std::string unavailable;            // why there is no web; worker thread only
    // Written by the worker and read by whichever thread calls wake, hence atomic.
    std::atomic<CURLM*> multi = nullptr;
    std::mutex mutex;
    std::condition_variable woken;
    std::deque<Job> incoming;
    bool stopping = false;
    // A list, because its elements keep their addresses as others come and go. Only the worker
    // touches it until the destructor has joined the thread.
    std::list<Transfer> running;
    std::thread thread;

    explicit Worker(CurlWeb& o) : owner(o) {
        thread = std::thread([this] { loop(); });
    }

    // The thread is joined before curl's handles are touched. Each easy handle leaves the multi
    // handle before being freed, and the multi handle goes last. Requests still queued or running
    // get no answer.
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake();
        thread.join();
        CURLM* m = multi.load();
        if (!m) return;
        for (auto& t : running) {
            curl->multi_remove_handle(m, t.easy);
            curl->easy_cleanup(t.easy);
        }
        curl->multi_cleanup(m);
    }

    // The worker sleeps on the queue while nothing runs, in the multi handle's poll while
    // transfers do. `curl` is set before `multi` is published and never changes after.
    void wake() {
        woken.notify_one();
        if (CURLM* m = multi.load()) curl->multi_wakeup(m);
    }

    void submit(Job job) {
        {
            std::lock_guard lock(mutex);
            incoming.push_back(std::move(job));
        }
        wake();
    }

    static size_t on_data(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Checked before appending, so the body never passes the limit: with a limit of 10 and 8
        // bytes held, a piece of 3 is refused whole.
        if (t->body.size() + n > t->max_bytes) {
            t->too_large = true;
            return 0;  // makes curl end the transfer with a write error
        }
        t->body.insert(t->body.end(), data, data + n);
        return n;
    }

    // A nonzero return makes curl abort the transfer, which then ends through finish like any
    // other.
    static int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(user)->job.cancelled->load() ? 1 : 0;
    }

    // Opens the web on first need and remembers a failure in `unavailable`, so later requests fail
    // at once with the same reason.
    bool open_web() {
        if (multi.load()) return true;
        if (!unavailable.empty()) return false;
        curl = CurlLibrary::open(owner.library_, unavailable);
        CURLM* m = curl ? curl->multi_init() : nullptr;
        if (curl && !m) unavailable = "the web library made no transfer handle";
        multi.store(m);
        return m != nullptr;
    }

    void fail(const Job& job, std::string error) {
        WebAnswer a;
        a.error = std::move(error);
        owner.deliver(job, std::move(a));
    }

    // Ends in an immediate answer or a running transfer. The address is checked before anything is
    // opened or read, and file addresses are served without loading libcurl.
    void start(Job job) {
        const WebLimits& lim = owner.limits_;
        if (web_address::has_control_characters(job.url))
            return fail(job, "Refused an address with control characters");
        switch (scheme_of(job.url)) {
            case Scheme::File: {
                WebAnswer a = read_file(job.url, lim.max_bytes);
                decode_if_asked(job, a);
                owner.deliver(job, std::move(a));
                return;
            }
            case Scheme::Other:
                return fail(job, "Unsupported address: " + job.url);
            case Scheme::Http:
                break;
        }
        if (!open_web()) return fail(job, "No web: " + unavailable);
        CURL* e = curl->easy_init();
        if (!e) return fail(job, "No web: the web library made no request handle");
        // Only web schemes, also after a redirect: a server must not point us at local files.
        // A library too old to know these options must not fetch at all.
        if (curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
            curl->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
            curl->easy_cleanup(e);
            return fail(job, "No web: the web library cannot keep requests to http and https");
        }
        // The job is moved only now, since the failures above still need it. The entry comes
        // before the options because they store its address.
        Transfer& t = running.emplace_back();
        t.job = std::move(job);
        t.max_bytes = lim.max_bytes;
        t.easy = e;
        curl->easy_setopt(e, CURLOPT_URL, t.job.url.c_str());
        curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl->easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, lim.timeout_ms);
        curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, lim.connect_timeout_ms);
        // Keeps curl from using signals for its timeouts, which do not suit a program with several
        // threads.
        curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl->easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        // Refuses early when the server announces too large a size; on_data catches bodies whose
        // size was not announced.
        curl->easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(lim.max_bytes));
        curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::on_data);
        curl->easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Worker::on_progress);
        curl->easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // Curl calls the progress function only with this switched off, and cancelling depends on
        // it.
        curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
        curl->easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl->multi_add_handle(multi.load(), e);
    }

    void finish(Transfer& t, CURLcode code) {
        WebAnswer a;
        curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &a.status);
        // The size limit is tested first: on_data's refusal reaches here as a plain write error,
        // whose text would hide the reason.
        if (t.too_large || code == CURLE_FILESIZE_EXCEEDED)
            a.error = "Answer larger than " + std::to_string(t.max_bytes) + " bytes";
        else if (code != CURLE_OK)
            a.error = t.error[0] ? std::string(t.error) : std::string(curl->easy_strerror(code));
        else if (a.status >= 400)
            a.error = "HTTP error " + std::to_string(a.status);
        // The body is passed on even with an error, so a 404 answer still carries its page.
        a.bytes = std::move(t.body);
        decode_if_asked(t.job, a);
        // Looked at again because decoding may have taken a while.
        if (!t.job.cancelled->load()) owner.deliver(t.job, std::move(a));
    }

    // The entry is erased last, as the easy handle points into it until cleaned up.
    void drop(std::list<Transfer>::iterator it) {
        curl->multi_remove_handle(multi.load(), it->easy);
        curl->easy_cleanup(it->easy);
        running.erase(it);
    }

    void transfer() {
        CURLM* m = multi.load();
        int still = 0;
        curl->multi_perform(m, &still);
        int left = 0;
        // The message belongs to curl and is lost once its handle is removed, so its result is
        // read before drop.
        while (CURLMsg* msg = curl->multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            finish(*t, msg->data.result);
            auto it =
                std::find_if(running.begin(), running.end(), [t](const Transfer& x) { return &x == t; });
            drop(it);
        }
        // Sweeps out cancelled transfers; the next position is taken first because drop
        // invalidates `it`.
        for (auto it = running.begin(); it != running.end();) {
            auto next = std::next(it);
            if (it->job.cancelled->load()) drop(it);
            it = next;
        }
    }

    void loop() {
        for (;;) {
            std::deque<Job> jobs;
            {
                std::unique_lock lock(mutex);
                // With transfers running there is no wait here: new jobs are picked up and the
                // transfers move on.
                if (running.empty()) woken.wait(lock, [this] { return stopping || !incoming.empty(); });
                if (stopping) return;
                // Swapping the queue out lets jobs start without the lock, so a slow file read
                // does not block submit.
                jobs.swap(incoming);
            }
            for (auto& job : jobs)
                if (!job.cancelled->load()) start(std::move(job));
            // File jobs and refused ones were answered inside start, so there may be nothing to
            // drive.
            if (running.empty()) continue;
            transfer();
            {
                // Whatever came meanwhile was posted while `multi` was already published, so its
                // wake-up ends the poll below at once; checked here only to skip the poll.
                std::lock_guard lock(mutex);
                if (stopping || !incoming.empty()) continue;
            }
            // Sleeps until there is traffic, a wake-up or 100 ms have passed; the limit lets a
            // cancelled flag, which wakes nobody, be noticed.
            if (!running.empty()) curl->multi_poll(multi.load(), nullptr, 0, 100, nullptr);
        }
    }
};

// The worker uses the other three members until its thread is joined, so worker_ must be destroyed
// before them, which means declared after them.
CurlWeb::CurlWeb(MainThreadQueue& main_thread, WebLimits limits, std::string library)
    : main_thread_(main_thread),
      limits_(limits),
      library_(std::move(library)),
      worker_(std::make_unique<Worker>(*this)) {}

// Defaulted here, where Worker is a complete type, as unique_ptr needs in order to delete it.
CurlWeb::~CurlWeb() = default;

// The job does not keep the request alive: if the caller lets go of it, the answer is dropped.
WebRequestPtr CurlWeb::get(std::string url, WebAnswerKind kind) {
    auto request = std::make_shared<WebRequest>(url, kind);
    worker_->submit(Job{request, request->cancel_flag(), std::move(url), kind, {}});
    return request;
}

WebRequestPtr CurlWeb::get(std::string url, WebDigest digest) {
    auto request = std::make_shared<WebRequest>(url, WebAnswerKind::Bytes);
    worker_->submit(
        Job{request, request->cancel_flag(), std::move(url), WebAnswerKind::Bytes, std::move(digest)});
    return request;
}

// Captures no `this`, so a posted answer can still run after the CurlWeb is gone. The lambda is
// mutable so that the answer can be moved out.
void CurlWeb::deliver(const Job& job, WebAnswer answer) {
    main_thread_.post([request = job.request, answer = std::move(answer)]() mutable {
        if (auto r = request.lock()) r->complete(std::move(answer));
    });
}

}  // namespace pc
