// Requests the privacy-policy text from the publisher's web service, turns its markup into plain
// lines and keeps the result for the rest of the process.
//
// The markup comes from outside: the decoders accept any bytes and run in time linear in the text
// (each is one left-to-right pass that gives exactly the result of the repeated find-and-erase the
// format is defined by).
#pragma once

#include <string>
#include <vector>

namespace petal { struct HttpResponse; }

class YinSiZhengCeManager {
public:
    static YinSiZhengCeManager* getInstance();
    static void resetInstance();  // tests only

    virtual ~YinSiZhengCeManager() = default;

    // The decoded policy text, lines separated by "\n"; empty until a text has arrived.
    virtual std::string getYinSiNeiRong() const { return YinSiNeiRong; }
    virtual void setYinSiNeiRong(const std::string& text) { YinSiNeiRong = text; }

    // Sends the policy request ("/port/api/protocal?p_type=1", tag "http_yinsizhengce").
    void addYinSiHttp();
    // A failed request, another tag or a body without a "data"."p_content" string changes nothing.
    void onResponseCallback(const petal::HttpResponse& response);

    // Markup to lines: paragraphs end at "</p>", lines at "<br/>"; every line is cleaned and
    // followed by "\n". Stores the result.
    void decodeNeiRong(const std::string& text);
    // Splits at every occurrence of `separator`; an empty last piece is dropped, but the result
    // always has at least one element (the text itself when it is empty).
    static std::vector<std::string> decodeNeiRongQie(const std::string& text, const std::string& separator);
    // Removes every "<...>" tag (from the first "<" to the first ">" after it), then replaces every
    // "&...;" entity by one space. A "<" without a later ">" (or "&" without ";") and everything
    // after it stays as it is.
    static std::string decodeNeiRongQu(const std::string& line);

private:
    std::string YinSiNeiRong;
};
