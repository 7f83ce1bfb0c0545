/*
 * Stands in for the host by writing each call down instead of making it. The three call methods
 * all go through record(), which decides from the missing set whether the method exists, stores
 * the call and then runs the callback. The query methods filter that one log, so calls to missing
 * methods stay out of their results.
 */
#include "host/RecordingHostChannel.h"

bool RecordingHostChannel::record(const char* classPath, const char* method, const char* signature,
                                  const std::string& arg) {
    Call c;
    c.classPath = classPath ? classPath : "";
    c.method = method ? method : "";
    c.signature = signature ? signature : "";
    c.arg = arg;
    c.found = missing_.count(c.method) == 0;
    // Stored before the callback runs, so a callback that reads the log finds this call in it, and
    // calls it makes itself are logged after this one.
    calls_.push_back(c);
    if (c.found && onCall_) {
        auto fn = onCall_;  // the callback may replace itself
        fn(c.method);
    }
    return c.found;
}

bool RecordingHostChannel::callStaticVoid(const char* classPath, const char* method, const char* signature) {
    return record(classPath, method, signature, "");
}

bool RecordingHostChannel::callStaticString(const char* classPath, const char* method, const char* signature,
                                            std::string& result) {
    if (!record(classPath, method, signature, "")) return false;
    // Looked up after record() has run the callback, so an answer set from inside the callback
    // already counts for this call. For a missing method `result` is left untouched.
    auto it = answers_.find(method ? method : "");
    result = it == answers_.end() ? std::string() : it->second;
    return true;
}

bool RecordingHostChannel::callStaticVoidString(const char* classPath, const char* method, const char* signature,
                                                const std::string& arg) {
    return record(classPath, method, signature, arg);
}

void RecordingHostChannel::setMissing(const std::string& method, bool missing) {
    if (missing)
        missing_.insert(method);
    else
        missing_.erase(method);
}

std::vector<RecordingHostChannel::Call> RecordingHostChannel::calls() const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.found) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingHostChannel::methods() const {
    std::vector<std::string> out;
    for (const auto& c : calls_)
        if (c.found) out.push_back(c.method);
    return out;
}

int RecordingHostChannel::count(const std::string& method) const {
    int n = 0;
    for (const auto& c : calls_)
        if (c.found && c.method == method) ++n;
    return n;
}
