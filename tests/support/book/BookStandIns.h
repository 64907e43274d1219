#pragma once
// Recording stand-ins for the services a book attaches (annotation manager,
// talk client, tags, form model, scripts, editing), installed through the
// book's service factory. Every call is logged as one line; tests set what
// the stand-ins answer.
#include <algorithm>
#include <cstdlib>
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
    // Page turns: how each was started, and the steps a turn takes before
    // it reports its end (0: never).
    std::vector<PageTurnStart> turnStarts;
    int turnSteps = 3;
    int turnDragDistance = -1;  // -1: measured from the drags
    // Form fields by name with their values; ResetForm clears them.
    std::vector<std::pair<std::u16string, std::u16string>> fields;

    bool has(const std::string &call) const {
        for (const std::string &c : calls)
            if (c == call) return true;
        return false;
    }
};

class RecordingAnnots : public AnnotManagerService {
public:
    explicit RecordingAnnots(BookServiceLog &logA) : log(logA) {}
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
    explicit RecordingTalk(BookServiceLog &logA) : log(logA) {}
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
    explicit RecordingTags(BookServiceLog &logA) : log(logA) {}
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
    explicit RecordingForms(BookServiceLog &logA) : log(logA) {}
    void Attach(EngineDocument *) override { log.calls.push_back("forms.attach"); }
    void ApplyFormXml(const std::string &xml) override { log.calls.push_back("forms.xml " + xml); }
    bool HasFieldTree() override { return log.fieldTree; }
    bool HasSignedSignature() override { return log.signedSignature; }
    void Clear() override { log.calls.push_back("forms.clear"); }
    int FieldCount() override { return int(log.fields.size()); }
    std::u16string GetFieldName(int field) override { return log.fields.at(size_t(field)).first; }
    int FindFieldByName(const std::u16string &name) override {
        for (size_t i = 0; i < log.fields.size(); ++i)
            if (log.fields[i].first == name) return int(i);
        return -1;
    }
    int SetFieldValue(int field, const std::u16string &value) override {
        std::u16string &v = log.fields.at(size_t(field)).second;
        if (v == value) return 0;
        v = value;
        return 1;
    }

private:
    BookServiceLog &log;
};

class RecordingScripts : public ScriptEngineService {
public:
    explicit RecordingScripts(BookServiceLog &logA) : log(logA) {}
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
    explicit RecordingEditing(BookServiceLog &logA) : log(logA) {}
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
    explicit RecordingQuiz(BookServiceLog &logA) : log(logA) {}
    void Build() override { log.calls.push_back("quiz.build"); }
    void Clear() override {}

private:
    BookServiceLog &log;
};

// A running page turn that records what the book hands it (into the log
// when given one) and ends after the log's number of steps.
class RecordingPageTurn : public PageTurnToolService {
public:
    explicit RecordingPageTurn(int directionA, BookServiceLog *logA = nullptr) : direction(directionA), log(logA) {}
    int DirectionAndState() const override { return direction; }
    void SetTagPage(int given) override { tagPage = given; }
    void Draw(CPDFBook &, plat::Graphics *, int p, int next, int f, const plat::Brush &) override {
        page = p, nextPage = next, flag = f, ++draws;
    }
    void SetViewRotation(int degrees) override { record("turn.rotation " + std::to_string(degrees)); }
    bool DragTo(int x, int y) override {
        if (!dragged) grabX = x, grabY = y, dragged = true;
        distance = std::max(distance, std::max(std::abs(x - grabX), std::abs(y - grabY)));
        record("turn.drag " + std::to_string(x) + " " + std::to_string(y));
        return true;
    }
    void Release(int how) override {
        direction = (direction & ~kStateMask) | how;
        released = true;
        record("turn.release " + std::to_string(how));
    }
    bool IsReleased() const override { return released; }
    bool Animate() override {
        ++steps;
        record("turn.step");
        return true;
    }
    bool IsFinished() const override {
        const int limit = log ? log->turnSteps : 3;
        return limit > 0 && steps >= limit;
    }
    int DragDistance() const override { return log && log->turnDragDistance >= 0 ? log->turnDragDistance : distance; }
    plat::ui::Rect GetUpdateRect() const override { return {steps * 10, 0, steps * 10 + 20, 20}; }

    int direction;
    int page = -1, nextPage = -1, flag = -1, tagPage = -1, draws = 0;

private:
    void record(const std::string &call) {
        if (log) log->calls.push_back(call);
    }
    BookServiceLog *log;
    bool dragged = false, released = false;
    int grabX = 0, grabY = 0, distance = 0, steps = 0;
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
        f.pageTurnTool = [this](CPDFBook &, const PageTurnStart &start) {
            log.turnStarts.push_back(start);
            return std::make_unique<RecordingPageTurn>(start.direction, &log);
        };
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
