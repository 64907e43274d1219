#pragma once
// Recording stand-ins for the services a book attaches (annotation manager,
// talk client, tags, form model, scripts, editing), installed through the
// book's service factory. Every call is logged as one line; tests set what
// the stand-ins answer.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Utf16.h"
#include "book/BookServices.h"

namespace tavro::test {

struct BookServiceLog {
    std::vector<std::string> calls;
    // Answers.
    std::map<std::string, std::string> customData;  // blocks after the PDF data
    std::string privateFormData;
    std::vector<TalkRecord> talks;
    std::vector<BookmarkTag> tags;
    bool showTags = true;
    std::string cjkCollection;  // as the editing service was attached
    bool fieldTree = false;
    bool signedSignature = false;
    bool selectDocument = true;
    std::u16string author;
    std::vector<std::string> scripts;  // scripts run, in order

    bool has(const std::string &call) const {
        for (const std::string &c : calls)
            if (c == call) return true;
        return false;
    }
};

class RecordingAnnots : public AnnotManagerService {
public:
    explicit RecordingAnnots(BookServiceLog &log) : log(log) {}
    void SetAuthor(const std::u16string &name) override {
        log.calls.push_back("annots.author " + plat::Utf16ToUtf8(name));
    }
    bool HasModel(const std::u16string &name) override {
        for (const auto &m : models)
            if (m == name) return true;
        return false;
    }
    void AddTalkModel(const TalkRecord &talk) override {
        models.push_back(talk.name);
        log.calls.push_back("annots.add " + plat::Utf16ToUtf8(talk.name) + " " + talk.appearanceXml);
    }
    void LoadPageAnnots(bool asPlayer) override {
        log.calls.push_back(asPlayer ? "annots.load player" : "annots.load");
    }
    void ClearModified() override {}
    void Reset() override { log.calls.push_back("annots.reset"); }

    std::vector<std::u16string> models;

private:
    BookServiceLog &log;
};

class RecordingTalk : public TalkService {
public:
    explicit RecordingTalk(BookServiceLog &log) : log(log) {}
    std::u16string AuthorName() override { return log.author; }
    std::vector<TalkRecord> LoadTalksText(const std::string &bytes) override {
        log.calls.push_back("talk.load " + bytes);
        return log.talks;
    }
    void Activate(const std::u16string &, const std::u16string &) override { log.calls.push_back("talk.activate"); }
    void ClearDirty() override {}
    void Reset() override { log.calls.push_back("talk.reset"); }

private:
    BookServiceLog &log;
};

class RecordingTags : public TagManagerService {
public:
    explicit RecordingTags(BookServiceLog &log) : log(log) {}
    bool LoadArchive(const std::string &bytes) override {
        log.calls.push_back("tags.archive " + bytes);
        return true;
    }
    void LoadFromDocument(EngineDocument *) override { log.calls.push_back("tags.document"); }
    void RemoveAll() override { log.calls.push_back("tags.removeAll"); }
    void ClearModified() override {}
    bool ShowsTags() override { return log.showTags; }
    int Count() override { return int(log.tags.size()); }
    BookmarkTag GetTag(int index) override {
        return index >= 0 && index < Count() ? log.tags[size_t(index)] : BookmarkTag{};
    }

private:
    BookServiceLog &log;
};

class RecordingForms : public FormModelService {
public:
    explicit RecordingForms(BookServiceLog &log) : log(log) {}
    void Attach(EngineDocument *) override { log.calls.push_back("forms.attach"); }
    void ApplyFormXml(const std::string &xml) override { log.calls.push_back("forms.xml " + xml); }
    bool HasFieldTree() override { return log.fieldTree; }
    bool HasSignedSignature() override { return log.signedSignature; }
    void Clear() override { log.calls.push_back("forms.clear"); }

private:
    BookServiceLog &log;
};

class RecordingScripts : public ScriptEngineService {
public:
    explicit RecordingScripts(BookServiceLog &log) : log(log) {}
    void RegisterDocument(const std::string &name, CPDFBook *) override { log.calls.push_back("js.register " + name); }
    void UnregisterDocument(const std::string &name) override { log.calls.push_back("js.unregister " + name); }
    bool SelectDocument(const std::string &) override { return log.selectDocument; }
    void RunScript(const std::string &script) override { log.scripts.push_back(script); }
    void Unlock() override { log.calls.push_back("js.unlock"); }

private:
    BookServiceLog &log;
};

class RecordingEditing : public DocumentEditingService {
public:
    explicit RecordingEditing(BookServiceLog &log) : log(log) {}
    void Attach(EngineDocument *, const std::string &, bool encrypted, const std::string &cjk) override {
        log.calls.push_back(encrypted ? "editing.attach encrypted" : "editing.attach");
        log.cjkCollection = cjk;
    }
    std::map<std::string, std::string> LoadCustomData(const std::string &) override { return log.customData; }
    std::string LoadPrivateFormData() override { return log.privateFormData; }
    void Detach() override { log.calls.push_back("editing.detach"); }

private:
    BookServiceLog &log;
};

class RecordingQuiz : public QuizWidgetService {
public:
    explicit RecordingQuiz(BookServiceLog &log) : log(log) {}
    void Build() override { log.calls.push_back("quiz.build"); }
    void Clear() override {}

private:
    BookServiceLog &log;
};

// A running page turn that records what the book hands it.
class RecordingPageTurn : public PageTurnToolService {
public:
    explicit RecordingPageTurn(int direction) : direction(direction) {}
    int DirectionAndState() const override { return direction; }
    void SetTagPage(int page) override { tagPage = page; }
    void Draw(CPDFBook &, plat::Graphics *, int p, int next, int f, const plat::Brush &) override {
        page = p, nextPage = next, flag = f, ++draws;
    }

    int direction;
    int page = -1, nextPage = -1, flag = -1, tagPage = -1, draws = 0;
};

// Installs every stand-in for the scope's books and puts the previous
// factory back afterwards.
class ScopedBookStandIns {
public:
    ScopedBookStandIns() : previous(GetBookServiceFactory()), scripts(log) {
        BookServiceFactory f;
        f.annotManager = [this](CPDFBook &) { return std::make_unique<RecordingAnnots>(log); };
        f.talk = [this](CPDFBook &) { return std::make_unique<RecordingTalk>(log); };
        f.tags = [this](CPDFBook &) { return std::make_unique<RecordingTags>(log); };
        f.formModel = [this](CPDFBook &) { return std::make_unique<RecordingForms>(log); };
        f.editing = [this](CPDFBook &) { return std::make_unique<RecordingEditing>(log); };
        f.quiz = [this](CPDFBook &) { return std::make_unique<RecordingQuiz>(log); };
        f.scripts = &scripts;
        SetBookServiceFactory(std::move(f));
    }
    ~ScopedBookStandIns() { SetBookServiceFactory(previous); }
    ScopedBookStandIns(const ScopedBookStandIns &) = delete;
    ScopedBookStandIns &operator=(const ScopedBookStandIns &) = delete;

    BookServiceLog log;

private:
    BookServiceFactory previous;
    RecordingScripts scripts;
};

}  // namespace tavro::test
