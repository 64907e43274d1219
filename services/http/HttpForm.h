#pragma once
// One convenient HTTP request: a URL, named fields in insertion order (form
// fields, "Name:" request headers, "&name" files to upload, and the control
// fields "?POST_DATA?", "?POST_FILE?", "?POST_TYPE?", "?CONTENT_FILE?"), GET
// or POST; the response text or a file back, or an error code and text.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "http/Request.h"

// A request body: url-encoded fields, multipart/form-data with files, raw
// bytes, or a whole file.
class HttpPostData {
public:
    using FieldList = std::vector<std::pair<std::string, std::string>>;
    // Fields of a form, borrowed.
    explicit HttpPostData(const FieldList *fields);
    // A copy of raw bytes.
    HttpPostData(const uint8_t *bytes, int32_t count, const std::u16string &contentType);
    // A file (content type from its name when empty).
    HttpPostData(const std::u16string &filePath, const std::u16string &contentType);
    virtual ~HttpPostData();

    std::string BuildUrlEncoded() const;
    int64_t ComputeLength() const;
    int64_t WriteTo(Request &request) const;

    const FieldList *fields = nullptr;
    std::string raw;
    bool hasRaw = false;
    std::u16string filePath;
    std::u16string contentType;
    int64_t totalLength = 0;
    std::u16string boundary;
    int32_t fileCount = 0;

private:
    // The multipart body: written to the request when given, else only counted.
    int64_t multipart(Request *request, int64_t total) const;
};

class CHttpForm {
public:
    CHttpForm(const char16_t *serverOrUrl = nullptr, int32_t port = 0, bool secure = false);
    virtual ~CHttpForm();
    CHttpForm(const CHttpForm &) = delete;
    CHttpForm &operator=(const CHttpForm &) = delete;

    void ClearFields();
    void SetField(const std::string &name, std::string value);
    void SetFieldText(const std::string &name, const std::string &value) { SetField(name, value); }
    void AddCookie(const std::u16string &cookie);
    int32_t SetUrl(const char16_t *url);
    bool Send(const std::u16string &url, bool post);
    int32_t PostData(const std::u16string &url, const uint8_t *bytes, int32_t count, const char16_t *contentType);
    int32_t PostBody(const HttpPostData &body);
    int32_t GetToFile(const std::u16string &url, const std::u16string &path);
    int32_t DownloadFile(const std::u16string &url, const std::u16string &file) { return GetToFile(url, file); }
    int32_t StoreCookies(const char16_t *setCookie);
    std::unique_ptr<WebRequest> CreateRequest() const;

    const HttpPostData::FieldList &Fields() const { return fields_; }
    // The value of a field, or null.
    const std::string *Field(const std::string &name) const;

    std::u16string scheme, host, path;
    int32_t port = 0;
    bool secure = false;
    std::string responseText;
    std::u16string errorText;
    int32_t errorCode = 0;
    // The longest body a download to a file takes (Request::maxFileBytes).
    int64_t maxFileBytes = kDefaultMaxFileBytes;
    bool storeCookies = false;
    std::u16string sentHeaders, responseHeaders;
    RequestProgressCallback progress = nullptr;
    RequestStatusCallback statusCallback = nullptr;
    void *userData = nullptr;

private:
    void resolvePort();
    void addQuery();
    void finish(Request &request, int32_t result, bool keepText);
    void status(const std::u16string &text) const;

    HttpPostData::FieldList fields_;  // in the order of first insertion
};

std::string UrlEncode(const std::string &text);
std::u16string ContentTypeForFile(const std::u16string &path);
std::string FileNameFromPath(const std::string &path);
int64_t GetFileSizeByPath(const std::u16string &path);
