// Requests the privacy-policy text from the publisher's web service and keeps it.
#pragma once

#include <string>

namespace petal { struct HttpResponse; }

class YinSiZhengCeManager {
public:
    static YinSiZhengCeManager* getInstance();
    static void resetInstance();  // tests only

    virtual ~YinSiZhengCeManager() = default;

    virtual std::string getYinSiNeiRong() const { return YinSiNeiRong; }
    virtual void setYinSiNeiRong(const std::string& text) { YinSiNeiRong = text; }

    // Sends the policy request ("/port/api/protocal?p_type=1", tag "http_yinsizhengce").
    void addYinSiHttp();
    void onResponseCallback(const petal::HttpResponse& response);

private:
    std::string YinSiNeiRong;
};
