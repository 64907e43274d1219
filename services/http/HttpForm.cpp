#include "http/HttpForm.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>

#include "base/Utf16.h"
#include "http/HttpText.h"

using plat::Utf16ToUtf8;
using plat::Utf8ToUtf16;

namespace {

constexpr char kUrlEncodedType[] = "application/x-www-form-urlencoded";
constexpr char kPartDashes[] = "-----------------------------";  // 29: "--" and the boundary's 27
constexpr int32_t kHttpsPort = 443;
constexpr int32_t kHttpPort = 80;
// The MIME types table read at most.
constexpr std::streamsize kMaxMimeTableBytes = 1 << 20;

bool HasAnyOf(const std::string &text, const char *set) { return text.find_first_of(set) != std::string::npos; }

// A name or file name inside a quoted part header: quotes and line breaks
// percent-encoded, so no value can end the header or start another part.
std::string QuotedHeaderValue(const std::string &text) {
    std::string out;
    for (char c : text) {
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

std::string Hex32(uint32_t value, bool upper) {
    char text[9];
    std::snprintf(text, sizeof text, upper ? "%08X" : "%x", value);
    return text;
}

const std::map<std::string, std::string> &MimeTypes() {
    static const std::map<std::string, std::string> types = [] {
        std::map<std::string, std::string> table;
        std::ifstream file("/etc/mime.types");
        std::string line;
        std::streamsize read = 0;
        while (read < kMaxMimeTableBytes && std::getline(file, line)) {
            read += static_cast<std::streamsize>(line.size()) + 1;
            if (line.empty() || line[0] == '#') continue;
            size_t end = line.find_first_of(" \t");
            if (end == std::string::npos) continue;
            std::string type = line.substr(0, end);
            size_t at = line.find_first_not_of(" \t", end);
            while (at != std::string::npos) {
                size_t stop = line.find_first_of(" \t", at);
                table.emplace(line.substr(at, stop - at), type);
                at = stop == std::string::npos ? stop : line.find_first_not_of(" \t", stop);
            }
        }
        return table;
    }();
    return types;
}

}  // namespace

std::string UrlEncode(const std::string &text) {
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += static_cast<char>(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            out += escaped;
        }
    }
    return out;
}

std::u16string ContentTypeForFile(const std::u16string &path) {
    size_t dot = path.rfind(u'.');
    std::u16string extension = dot == std::u16string::npos ? std::u16string() : path.substr(dot);
    if (extension.size() > 1) {
        std::string key = Utf16ToUtf8(extension.substr(1));
        for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        auto found = MimeTypes().find(key);
        if (found != MimeTypes().end()) return Utf8ToUtf16(found->second);
    }
    return u"application/vnd" + extension;
}

std::string FileNameFromPath(const std::string &path) {
    std::string slashed = path;
    for (char &c : slashed)
        if (c == '\\') c = '/';
    size_t slash = slashed.rfind('/');
    if (slash == std::string::npos || slash + 1 == slashed.size()) return path;
    return slashed.substr(slash + 1);
}

int64_t GetFileSizeByPath(const std::u16string &path) {
    struct stat info;
    if (::stat(Utf16ToUtf8(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<int64_t>(info.st_size);
}

// Bodies.

HttpPostData::HttpPostData(const FieldList *fieldList) : fields(fieldList) {
    for (const auto &field : *fieldList)
        if (!field.first.empty() && field.first[0] == '&') ++fileCount;
    if (fileCount == 0) {
        contentType = Utf8ToUtf16(kUrlEncodedType);
    } else {
        auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(fieldList));
        boundary = Utf8ToUtf16(Hex32(address, true) + Hex32(static_cast<uint32_t>(std::time(nullptr)), false));
        contentType = u"multipart/form-data; boundary=---------------------------" + boundary;
    }
    totalLength = ComputeLength();
}

HttpPostData::HttpPostData(const uint8_t *bytes, int32_t count, const std::u16string &type) : hasRaw(true) {
    if (bytes && count > 0) raw.assign(reinterpret_cast<const char *>(bytes), static_cast<size_t>(count));
    contentType = type.empty() ? Utf8ToUtf16(kUrlEncodedType) : type;
    totalLength = static_cast<int64_t>(raw.size());
}

HttpPostData::HttpPostData(const std::u16string &path, const std::u16string &type) : filePath(path), fileCount(1) {
    totalLength = GetFileSizeByPath(path);
    contentType = type.empty() ? ContentTypeForFile(path) : type;
}

HttpPostData::~HttpPostData() = default;

std::string HttpPostData::BuildUrlEncoded() const {
    if (fileCount != 0 || !tavro::EqualsNoCase(contentType, Utf8ToUtf16(kUrlEncodedType))) return std::string();
    if (!fields) return raw;
    std::string text;
    for (const auto &field : *fields) {
        const std::string &name = field.first;
        if (name.empty() || field.second.empty() || HasAnyOf(name, "&:=?")) continue;
        if (!text.empty()) text += "&";
        text += UrlEncode(name) + "=" + UrlEncode(field.second);
    }
    return text;
}

int64_t HttpPostData::ComputeLength() const {
    if (fields) return fileCount == 0 ? static_cast<int64_t>(BuildUrlEncoded().size()) : multipart(nullptr, 0);
    if (hasRaw) return static_cast<int64_t>(raw.size());
    return GetFileSizeByPath(filePath);
}

int64_t HttpPostData::multipart(Request *request, int64_t total) const {
    int64_t written = 0;
    auto put = [&](const std::string &text) {
        if (request && request->WriteText(text) < 0) return false;
        written += static_cast<int64_t>(text.size());
        return true;
    };
    std::string dashes = std::string(kPartDashes) + Utf16ToUtf8(boundary);
    for (const auto &field : *fields) {
        const std::string &name = field.first;
        if (name.empty() || field.second.empty() || HasAnyOf(name, ":=?")) continue;
        if (name[0] == '&') {
            std::u16string path = tavro::DecodeHeaderText(field.second);
            int64_t size = GetFileSizeByPath(path);
            if (size < 1) continue;  // a missing or empty file is left out
            if (!put(dashes + "\r\nContent-Disposition: form-data; name=\"" + QuotedHeaderValue(name.substr(1)) +
                     "\"; filename=\"" + QuotedHeaderValue(FileNameFromPath(Utf16ToUtf8(path))) +
                     "\"\r\nContent-Type: " + Utf16ToUtf8(ContentTypeForFile(path)) + "\r\n\r\n"))
                return -1;
            if (request) {
                int64_t sent = request->SendFile(path, written, total);
                if (sent < 1) return sent;
                written = sent;
            } else {
                written += size;
            }
            if (!put("\r\n")) return -1;
        } else {
            if (!put(dashes + "\r\nContent-Disposition: form-data; name=\"" + QuotedHeaderValue(name) + "\"\r\n\r\n" +
                     UrlEncode(field.second) + "\r\n"))
                return -1;
        }
        if (request && request->progress && request->progress(request->userData, written, total) == 0) return 0;
    }
    if (!put(dashes + "--\r\n")) return -1;
    return written;
}

int64_t HttpPostData::WriteTo(Request &request) const {
    if (request.progress) request.progress(request.userData, 0, totalLength);
    request.Status(u"");
    int64_t written = 0;
    if (fields) {
        std::string encoded = BuildUrlEncoded();
        written = fileCount == 0 ? request.WriteText(encoded) : multipart(&request, totalLength);
    } else if (hasRaw) {
        written = request.Write(reinterpret_cast<const uint8_t *>(raw.data()), static_cast<int32_t>(raw.size()));
    } else {
        written = request.SendFile(filePath, 0, totalLength);
    }
    if (written < 1) return written;
    if (request.progress && request.progress(request.userData, written, totalLength) == 0) return 0;
    return written;
}

int32_t Request::PostBody(const HttpPostData &body) {
    Status(u"Sending Request (POST)...");
    std::u16string header = u"Content-Type: " + body.contentType + u"\r\n";
    std::string encoded = body.BuildUrlEncoded();
    if (!encoded.empty())
        return SendRequest(header.c_str(), static_cast<int32_t>(header.size()),
                           reinterpret_cast<const uint8_t *>(encoded.data()), static_cast<int32_t>(encoded.size()));
    if (body.hasRaw)
        return SendRequest(header.c_str(), static_cast<int32_t>(header.size()),
                           reinterpret_cast<const uint8_t *>(body.raw.data()), static_cast<int32_t>(body.raw.size()));
    AddHeader(u"Content-Type:", body.contentType, false);
    int32_t result = SendRequestEx(static_cast<int32_t>(body.totalLength));
    if (result < 1) return result;
    int64_t written = body.WriteTo(*this);
    if (written < 1) return static_cast<int32_t>(written);
    return EndRequest();
}

// Forms.

CHttpForm::CHttpForm(const char16_t *serverOrUrl, int32_t serverPort, bool isSecure)
    : scheme(isSecure ? u"https" : u"http"), host(serverOrUrl ? serverOrUrl : u""), port(serverPort) {
    if (tavro::StartsWithNoCase(host, u"http://") || tavro::StartsWithNoCase(host, u"https://")) {
        std::u16string url = host;
        SplitUrl(url, &scheme, &host, &path);
    }
    resolvePort();
}

CHttpForm::~CHttpForm() = default;

void CHttpForm::resolvePort() {
    secure = scheme == u"https";
    tavro::SplitHostPort(&host, &port);
    if (port == 0) port = secure ? kHttpsPort : kHttpPort;
}

void CHttpForm::ClearFields() {
    fields_.clear();
    responseText.clear();
    errorText.clear();
    errorCode = 0;
}

void CHttpForm::SetField(const std::string &name, std::string value) {
    for (auto &field : fields_)
        if (field.first == name) {
            field.second = std::move(value);
            return;
        }
    fields_.emplace_back(name, std::move(value));
}

const std::string *CHttpForm::Field(const std::string &name) const {
    for (const auto &field : fields_)
        if (field.first == name) return &field.second;
    return nullptr;
}

void CHttpForm::AddCookie(const std::u16string &cookie) {
    std::string bytes = "\xFE\xFF";
    for (char16_t c : cookie) {
        bytes += static_cast<char>(c >> 8);
        bytes += static_cast<char>(c & 0xFF);
    }
    SetField("Cookie:", bytes);
}

int32_t CHttpForm::SetUrl(const char16_t *url) {
    if (url) {
        std::u16string text = url;
        if (tavro::StartsWithNoCase(text, u"http://") || tavro::StartsWithNoCase(text, u"https://")) {
            SplitUrl(text, &scheme, &host, &path);
            port = 0;
        } else {
            path = text;
        }
        resolvePort();
    }
    if (path.empty() || path[0] != u'/') path.insert(path.begin(), u'/');
    if ((scheme != u"http" && scheme != u"https") || host.empty() || path.empty()) {
        errorCode = kRequestInvalidUrl;
        errorText =
            u"ERROR: Invalid URL(" + scheme + u"://" + host + u":" + Utf8ToUtf16(std::to_string(port)) + path + u")";
        return 0;
    }
    return 1;
}

void CHttpForm::addQuery() {
    if (fields_.empty()) return;
    std::string text = HttpPostData(&fields_).BuildUrlEncoded();
    if (text.empty()) return;
    path += path.find(u'?') != std::u16string::npos ? u"&" : u"?";
    path += Utf8ToUtf16(text);
}

void CHttpForm::status(const std::u16string &text) const {
    if (statusCallback) statusCallback(userData, text.c_str(), 0);
}

std::unique_ptr<WebRequest> CHttpForm::CreateRequest() const {
    auto request = std::make_unique<WebRequest>();
    request->userData = userData;
    request->progress = progress;
    request->statusCallback = statusCallback;
    return request;
}

void CHttpForm::finish(Request &request, int32_t result, bool keepText) {
    if (result >= 1) {
        if (keepText) responseText = tavro::TrimSpace(request.responseText);
        if (storeCookies && !request.setCookie.empty()) StoreCookies(request.setCookie.c_str());
    } else {
        // A failed download never reached its destination (it is written
        // beside it and renamed when complete), so nothing is deleted there.
        errorCode = request.errorCode;
        errorText = request.errorText;
    }
    sentHeaders = request.sentHeaders;
    responseHeaders = request.responseHeaders;
    status(result >= 1 ? u"Completed." : errorText);
}

bool CHttpForm::Send(const std::u16string &url, bool post) {
    if (!SetUrl(url.c_str())) return false;
    std::unique_ptr<HttpPostData> body;
    const std::string *postData = Field("?POST_DATA?");
    const std::string *postFile = Field("?POST_FILE?");
    const std::string *postType = Field("?POST_TYPE?");
    std::u16string type = postType ? tavro::DecodeHeaderText(*postType) : std::u16string();
    if (postData && !postData->empty()) {
        body = std::make_unique<HttpPostData>(reinterpret_cast<const uint8_t *>(postData->data()),
                                              static_cast<int32_t>(postData->size()), type);
        post = true;
        addQuery();
    } else if (postFile && !postFile->empty()) {
        body = std::make_unique<HttpPostData>(tavro::DecodeHeaderText(*postFile), type);
        post = true;
        addQuery();
    } else {
        body = std::make_unique<HttpPostData>(&fields_);
        if (!post || body->totalLength < 1) {
            post = false;
            body.reset();
            addQuery();
        }
    }
    const std::string *contentFileField = Field("?CONTENT_FILE?");
    std::u16string contentFile = contentFileField ? tavro::DecodeHeaderText(*contentFileField) : std::u16string();
    auto request = CreateRequest();
    int32_t result = request->Connect(host, port);
    if (result >= 1) {
        result = request->OpenRequest(path.c_str(), post, secure);
        if (result >= 1) {
            if (!fields_.empty()) request->ApplyFormHeaders(*this);
            if (post) {
                status(u"Sending Request (POST)...");
                result = request->PostBody(*body);
            } else {
                status(u"Sending Request (GET)...");
                result = request->SendRequest(nullptr, 0, nullptr, 0);
            }
            if (result >= 1) {
                request->maxFileBytes = maxFileBytes;
                if (!contentFile.empty())
                    result = request->errorCode != 0 ? -1 : request->ReadToFile(contentFile);
                else
                    result = request->ReadResponseText();
            }
            request->CloseRequest();
        }
    }
    request->Close();
    finish(*request, result, contentFile.empty());
    return result >= 1;
}

int32_t CHttpForm::PostData(const std::u16string &url, const uint8_t *bytes, int32_t count, const char16_t *type) {
    if (!SetUrl(url.c_str())) return 0;
    addQuery();
    HttpPostData body(bytes, count, type ? type : u"");
    return PostBody(body);
}

int32_t CHttpForm::PostBody(const HttpPostData &body) {
    if (!SetUrl(nullptr)) return 0;
    auto request = CreateRequest();
    int32_t result = request->Connect(host, port);
    if (result >= 1) {
        result = request->OpenRequest(path.c_str(), true, secure);
        if (result >= 1) {
            if (!fields_.empty()) request->ApplyFormHeaders(*this);
            status(u"Sending Request (POST)...");
            result = request->PostBody(body);
            if (result >= 1) result = request->ReadResponseText();
            request->CloseRequest();
        }
        request->Close();
    }
    finish(*request, result, true);
    return result;
}

int32_t CHttpForm::GetToFile(const std::u16string &url, const std::u16string &file) {
    if (!SetUrl(url.c_str())) return 0;
    addQuery();
    auto request = CreateRequest();
    int32_t result = request->Connect(host, port);
    if (result >= 1) {
        result = request->OpenRequest(path.c_str(), false, secure);
        if (result >= 1) {
            if (!fields_.empty()) request->ApplyFormHeaders(*this);
            status(u"Sending Request (GET)...");
            result = request->SendRequest(nullptr, 0, nullptr, 0);
            request->maxFileBytes = maxFileBytes;
            if (result >= 1) result = request->errorCode != 0 ? -1 : request->ReadToFile(file);
            request->CloseRequest();
        }
        request->Close();
    }
    finish(*request, result, false);
    return result;
}

int32_t CHttpForm::StoreCookies(const char16_t *setCookie) {
    if (!setCookie) return 0;
    std::u16string text = setCookie;
    CookieMap cookies;
    ParseCookies(text, &cookies);
    auto pathCookie = cookies.find(u"path");
    std::u16string cookiePath = pathCookie == cookies.end() ? u"/" : pathCookie->second;
    int32_t standard = secure ? kHttpsPort : kHttpPort;
    std::u16string key = scheme + u"://" + host;
    if (port != standard) key += u":" + Utf8ToUtf16(std::to_string(port));
    return UpdateCookieJar(key + cookiePath, text);
}
