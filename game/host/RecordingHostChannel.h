// A host channel for tests and headless runs: records every call, answers the string methods with
// what the test set, and can pretend that chosen methods do not exist.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/HostChannel.h"

class RecordingHostChannel : public HostChannel {
public:
    struct Call {
        std::string classPath;
        std::string method;
        std::string signature;
        std::string arg;  // the string argument of "(Ljava/lang/String;)V" calls
        bool found = true;
    };

    bool callStaticVoid(const char* classPath, const char* method, const char* signature) override;
    bool callStaticString(const char* classPath, const char* method, const char* signature,
                          std::string& result) override;
    bool callStaticVoidString(const char* classPath, const char* method, const char* signature,
                              const std::string& arg) override;

    // The text a string method returns (default "" for methods without an answer).
    void setAnswer(const std::string& method, const std::string& text) { answers_[method] = text; }
    // Makes a method unknown: calls to it are recorded with found = false and report failure.
    void setMissing(const std::string& method, bool missing = true);

    // Calls whose method was found, in order.
    std::vector<Call> calls() const;
    // Every call, also those to missing methods.
    const std::vector<Call>& allCalls() const { return calls_; }
    // Names of the methods called (found ones), in order.
    std::vector<std::string> methods() const;
    // How often a method was called (found).
    int count(const std::string& method) const;
    void clear() { calls_.clear(); }
    // Runs after every call to a found method, inside the call (as a host that answers at once would).
    void setOnCall(std::function<void(const std::string& method)> fn) { onCall_ = std::move(fn); }

private:
    bool record(const char* classPath, const char* method, const char* signature, const std::string& arg);

    std::vector<Call> calls_;
    std::map<std::string, std::string> answers_;
    std::set<std::string> missing_;
    std::function<void(const std::string&)> onCall_;
};
