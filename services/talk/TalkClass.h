#pragma once
// Talk classes: one kind of talk entry with its inputs (content elements),
// read from TalkClass elements of activation documents and scheme answers.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xml/XmlDom.h"

class CTalkInputEnum {
public:
    CTalkInputEnum() = default;
    virtual ~CTalkInputEnum() = default;
    bool Load(xmlNodePtr item);

    std::u16string sq, nm, val;
};

class CTalkInput {
public:
    CTalkInput() = default;
    virtual ~CTalkInput() = default;
    bool Load(xmlNodePtr detail);

    std::u16string sq, nm, elementNm, type;
    int32_t size = 0;  // characters; 0 when not declared
    bool mandatory = false;
    std::vector<std::unique_ptr<CTalkInputEnum>> items;
};

class CTalkClass {
public:
    explicit CTalkClass(bool needLoginA = false) : needLogin(needLoginA) {}
    virtual ~CTalkClass() = default;

    // The inputs afterwards; the previous inputs always go first.
    int Load(xmlNodePtr talkClass);
    // -1 not XML, 0 the root is not TalkClass (the class is left alone),
    // else as Load.
    int LoadScheme(const std::string &text);
    void ClearDetails() { details.clear(); }

    std::u16string sq, nm;
    bool needLogin;
    bool use = false;
    std::vector<std::unique_ptr<CTalkInput>> details;
};

namespace tavro {

// Bounds on what one class declaration may hold (it comes from documents
// and servers).
constexpr size_t kMaxTalkInputs = 256;
constexpr size_t kMaxTalkInputItems = 1024;

}  // namespace tavro
