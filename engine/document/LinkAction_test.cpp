#include "document/LinkAction.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/DynString.h"
#include "core/PtrList.h"
#include "core/XRefTable.h"
#include "document/EngineDocument.h"
#include "document/PageDestination.h"
#include "support/engine/DocumentTestUtil.h"
#include "support/engine/EngineMessages.h"

using tavro::test::ActionPtr;
using tavro::test::EngineMessages;
using tavro::test::OpenPdfBytes;
using tavro::test::PagedDocBuilder;
using tavro::test::TextOf;

namespace {

// The action stored as object num, parsed as an annotation's A would be.
ActionPtr ParseObject(EngineDocument *doc, int num) {
    tavro::ScopedValue dict, stored;
    doc->getXRef()->fetch(num, 0, &dict);
    stored->initRef(num, 0);
    return ActionPtr(LinkAction::Parse(doc, &dict.get(), &stored.get(), nullptr, 0));
}

struct Parsed {
    std::unique_ptr<EngineDocument> doc;
    ActionPtr action;
};

Parsed ParseOne(const std::string &body, const std::string &extraObjects = "") {
    PagedDocBuilder p(2);
    const int num = p.b.addObject(body);
    if (!extraObjects.empty()) p.b.addObject(extraObjects);
    Parsed r;
    r.doc = OpenPdfBytes(p.build());
    r.action = ParseObject(r.doc.get(), num);
    return r;
}

TEST(LinkAction, KindsAndTheirFields) {
    struct Case {
        const char *body;
        int kind;             // -1: no action
        const char *message;  // or null
    } cases[] = {
        {"<< /S /GoTo /D [0 /Fit] >>", actionGoTo, nullptr},
        {"<< /S /GoTo /D /Chapter1 >>", actionGoTo, nullptr},
        {"<< /S /GoTo /D (Chapter1) >>", actionGoTo, nullptr},
        {"<< /S /GoTo /D 12 >>", -1, "Illegal annotation destination"},
        {"<< /S /GoToR /F (other.pdf) /D [6 /Fit] >>", actionGoToR, nullptr},
        {"<< /S /GoToR /D [6 /Fit] >>", -1, "Illegal file spec in link"},
        {"<< /S /Launch /F << /UF (u.exe) /F (f.exe) >> >>", actionLaunch, nullptr},
        {"<< /S /Launch /Win << /P (-x) >> >>", -1, "Illegal file spec in link"},
        {"<< /S /Launch >>", -1, "Bad launch-type link action"},
        {"<< /S /URI /URI (http://example.com/) >>", actionURI, nullptr},
        {"<< /S /URI /URI /name >>", -1, "Illegal URI-type link"},
        {"<< /S /Named /N /NextPage >>", actionNamed, nullptr},
        {"<< /S /Named /N (NextPage) >>", -1, nullptr},
        {"<< /S /Thread /D 0 >>", actionThread, nullptr},
        {"<< /S /Thread /D (Title) >>", actionThread, nullptr},
        {"<< /S /Thread >>", -1, nullptr},
        {"<< /S /RichMediaExecute /CMD << /C (play) >> /TA 3 0 R >>", actionMediaExecute, nullptr},
        {"<< /S /RichMediaExecute /CMD << /C (play) >> >>", -1, nullptr},
        {"<< /S /JavaScript /JS (app.alert(1)) >>", actionJavaScript, nullptr},
        {"<< /S /JavaScript /JS 7 >>", -1, nullptr},
        {"<< /S /Hide /T 3 0 R >>", actionHide, nullptr},
        {"<< /S /Hide /T [(a) 3 0 R 7 /n] >>", actionHide, nullptr},
        {"<< /S /Hide /T [] >>", -1, nullptr},
        {"<< /S /SubmitForm /F << /FS /URL /F (http://x/) >> /Flags 4 >>", actionSubmitForm, nullptr},
        {"<< /S /SubmitForm /F (http://x/) >>", -1, nullptr},
        {"<< /S /ResetForm >>", actionResetForm, nullptr},
        {"<< /S /SetOCGState /State [/ON 3 0 R] >>", actionSetOCGState, nullptr},
        {"<< /S /SetOCGState /State [/ON] >>", -1, nullptr},
        {"<< /S /GoTo3DView /TA 3 0 R >>", actionUnknown, nullptr},
        {"<< /D [0 /Fit] >>", -1, "Bad annotation action"},
        {"<< /S (GoTo) /D [0 /Fit] >>", -1, "Bad annotation action"},
        {"[/GoTo]", -1, "Bad annotation action"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        EngineMessages msgs;
        Parsed p = ParseOne(c.body);
        if (c.kind < 0) {
            EXPECT_EQ(p.action, nullptr);
        } else {
            ASSERT_NE(p.action, nullptr) << msgs.joined();
            EXPECT_EQ(p.action->GetKind(), c.kind);
            EXPECT_GT(p.action->getObjNum(), 0);
        }
        if (c.message) {
            EXPECT_TRUE(msgs.has(c.message)) << msgs.joined();
        }
    }
}

TEST(LinkAction, AddressLinksKeepTheirImageMapFlag) {
    for (const auto &[body, isMap] : {std::pair<const char *, bool>{"<< /S /URI /URI (http://a/) >>", false},
                                      {"<< /S /URI /URI (http://a/) /IsMap true >>", true},
                                      {"<< /S /URI /URI (http://a/) /IsMap false >>", false},
                                      {"<< /S /URI /URI (http://a/) /IsMap 1 >>", false}}) {
        Parsed p = ParseOne(body);
        ASSERT_NE(p.action, nullptr) << body;
        EXPECT_EQ(static_cast<const LinkURI *>(p.action.get())->isMap, isMap) << body;
    }
}

TEST(LinkAction, FieldValuesAndDefaults) {
    {
        Parsed p = ParseOne("<< /S /GoTo /D /Chapter1 >>");
        auto *a = static_cast<LinkGoTo *>(p.action.get());
        EXPECT_EQ(a->dest, nullptr);
        EXPECT_EQ(TextOf(a->namedDest), "Chapter1");
    }
    {
        Parsed p = ParseOne("<< /S /GoToR /F << /DOS (d.pdf) /UF (u.pdf) >> /D [6 /Fit] >>");
        auto *a = static_cast<LinkGoToR *>(p.action.get());
        EXPECT_EQ(TextOf(a->fileName.get()), "d.pdf");
        ASSERT_NE(a->dest, nullptr);
        EXPECT_EQ(a->dest->getPageNum(), 7);
        EXPECT_EQ(a->newWindow, 0);
        Parsed q = ParseOne("<< /S /GoToR /F (x.pdf) /D (a) /NewWindow true >>");
        EXPECT_EQ(static_cast<LinkGoToR *>(q.action.get())->newWindow, 1);
    }
    {
        Parsed p = ParseOne("<< /S /Launch /Win << /F (notepad.exe) /P (readme.txt) >> >>");
        auto *a = static_cast<LinkLaunch *>(p.action.get());
        EXPECT_EQ(TextOf(a->fileName.get()), "notepad.exe");
        EXPECT_EQ(TextOf(a->parameters.get()), "readme.txt");
        EXPECT_EQ(a->newWindow, 1);
        Parsed q = ParseOne("<< /S /Launch /F (a.pdf) /NewWindow false >>");
        EXPECT_EQ(static_cast<LinkLaunch *>(q.action.get())->newWindow, 0);
    }
    {
        // Objects 1-6 are the document, 7 the action, 8 the thread.
        Parsed p = ParseOne("<< /S /Thread /F (t.pdf) /D 8 0 R /B 2 >>", "<< /I << /Title (T) >> >>");
        ASSERT_NE(p.action, nullptr);
        auto *a = static_cast<LinkArticle *>(p.action.get());
        EXPECT_EQ(a->threadRef, (ObjRef{8, 0}));
        EXPECT_EQ(TextOf(a->fileName.get()), "t.pdf");
        EXPECT_EQ(a->threadIndex, -1);
        EXPECT_EQ(a->beadIndex, 2);
    }
    {
        // A Hide whose T refers to an annotation has exactly that target.
        Parsed p = ParseOne("<< /S /Hide /T 3 0 R /H false >>");
        auto *a = static_cast<LinkHide *>(p.action.get());
        ASSERT_EQ(a->getTargetCount(), 1);
        EXPECT_EQ(a->getTarget(0)->getRef(), (ObjRef{3, 0}));
        EXPECT_EQ(a->getTarget(1), nullptr);
        EXPECT_EQ(a->hide, 0);
        Parsed q = ParseOne("<< /S /Hide /T [(a) 3 0 R 7 /n] >>");
        auto *b = static_cast<LinkHide *>(q.action.get());
        ASSERT_EQ(b->getTargetCount(), 2);
        EXPECT_EQ(TextOf(b->getTarget(0)->getString()), "a");
        EXPECT_EQ(b->hide, 1);
    }
    {
        Parsed p = ParseOne("<< /S /ResetForm >>");
        auto *a = static_cast<LinkResetForm *>(p.action.get());
        EXPECT_EQ(a->getFieldCount(), 0);
        EXPECT_EQ(a->flags, 0);
        Parsed q = ParseOne("<< /S /SubmitForm /F << /F (http://x/) >> /Fields [(a.b) 3 0 R 5] /Flags 4 >>");
        auto *s = static_cast<LinkSubmitForm *>(q.action.get());
        EXPECT_EQ(TextOf(s->url.get()), "http://x/");
        EXPECT_EQ(s->fields.getCount(), 2);
        EXPECT_EQ(s->flags, 4);
    }
    {
        Parsed p = ParseOne("<< /S /SetOCGState /State [/OFF 3 0 R] >>");
        auto *a = static_cast<LinkSetOCGState *>(p.action.get());
        EXPECT_EQ(a->state.arrayGetLength(), 2);
        EXPECT_EQ(a->preserveRB, 1);
    }
    {
        Parsed p = ParseOne("<< /S /GoTo3DView >>");
        EXPECT_EQ(TextOf(static_cast<LinkUnknown *>(p.action.get())->name), "GoTo3DView");
    }
}

TEST(LinkAction, ScriptStreamsAreReadWhole) {
    PagedDocBuilder p(1);
    std::string script;
    for (int i = 0; i < 700; ++i) script += "x=" + std::to_string(i) + ";";
    const int js = p.b.addStream("", script, true);
    const int action = p.b.addObject("<< /S /JavaScript /JS " + std::to_string(js) + " 0 R >>");
    auto doc = OpenPdfBytes(p.build());
    ActionPtr a = ParseObject(doc.get(), action);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TextOf(static_cast<LinkJavaScript *>(a.get())->script.get()), script);
}

TEST(LinkAction, DestinationsFromDestEntries) {
    tavro::ScopedValue name;
    name->initName("Here");
    tavro::RefPtr<LinkGoTo> a(LinkGoTo::FromDest(&name.get()));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(TextOf(a->namedDest), "Here");
    EngineMessages msgs;
    tavro::ScopedValue bad;
    bad->initInt(3);
    EXPECT_EQ(LinkGoTo::FromDest(&bad.get()), nullptr);
    EXPECT_TRUE(msgs.has("Illegal annotation destination"));
}

TEST(LinkAction, NextChainsInOrderAndLoopsEnd) {
    PagedDocBuilder p(1);
    // 7 -> [8, 9]; 8 -> 10; 10 -> 7 (a loop back to the first).
    p.b.addObjectAt(7, 0, "<< /S /Named /N /A /Next [8 0 R 9 0 R] >>");
    p.b.addObjectAt(8, 0, "<< /S /Named /N /B /Next 10 0 R >>");
    p.b.addObjectAt(9, 0, "<< /S /Named /N /C >>");
    p.b.addObjectAt(10, 0, "<< /S /Named /N /D /Next 7 0 R >>");
    auto doc = OpenPdfBytes(p.build());
    ActionPtr first = ParseObject(doc.get(), 7);
    ASSERT_NE(first, nullptr);
    EngineMessages msgs;
    std::vector<ActionPtr> list;
    EXPECT_EQ(tavro::CollectNextActions(doc.get(), first.get(), &list), 3);
    std::string order;
    for (const ActionPtr &a : list) order += TextOf(static_cast<LinkNamed *>(a.get())->name);
    EXPECT_EQ(order, "BDC");
    EXPECT_EQ(msgs.count("Loop detected in action chain"), 1);
}

TEST(DocumentText, LastPathComponentNamesNoPath) {
    struct Case {
        std::string in;
        const char *out;
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Windows\\evil.exe", "evil.exe"},
        {"dir/..", ""},
        {"a/b/", ""},
        {std::string("x\nname\x01.txt"), "xname.txt"},
        // UTF-16 with a unit whose low byte is '/' (U+012F): one component.
        {std::string("\xfe\xff\x01\x2f\x00.\x00t", 8), "\xc4\xaf.t"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        tavro::DocumentText t(DynString::fromBytes(c.in.data(), int(c.in.size())));
        EXPECT_EQ(t.lastPathComponent()->toStdString(), c.out);
    }
}

}  // namespace
