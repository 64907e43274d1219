#include "forms/quiz/CTestWidgetManager.h"

#include <set>

#include "annotations/edit/PageAnnotEditor.h"
#include "core/DynString.h"
#include "forms/CFormModel.h"
#include "forms/FormText.h"
#include "forms/quiz/QuizAnswers.h"
#include "forms/quiz/QuizBook.h"
#include "gdiplus/GpPath.h"
#include "platform/base/Utf16.h"

namespace tavro {

namespace {

const std::u16string kAnswerBlanks = u"\r\n\t ";
const std::u16string kDefaultScoreFormat = u"<S>/<P>  (<C>/<T>)";
// Shown for a surplus MultiText field in order: it has no right answer.
const std::u16string kNoAnswerText;

void ReplaceAll(std::u16string *text, const std::u16string &from, const std::u16string &to) {
    for (size_t at = text->find(from); at != std::u16string::npos; at = text->find(from, at + to.size()))
        text->replace(at, from.size(), to);
}

std::u16string Wide(const std::string &ascii) { return std::u16string(ascii.begin(), ascii.end()); }

}  // namespace

CTestWidgetManager::CTestWidgetManager(QuizBook *book)
    : m_book(book), m_editor(book ? book->AnnotEditor() : nullptr), m_forms(book ? book->FormModel() : nullptr) {}

CTestWidgetManager::~CTestWidgetManager() { ClearWidgets(); }

std::u16string CTestWidgetManager::FieldName(int n) const { return TextStringToU16(m_forms->GetFieldName(n)); }
std::u16string CTestWidgetManager::Value(int n) const { return TakeTextString(m_forms->GetFieldValue(n)); }
std::u16string CTestWidgetManager::ExportValue(int n, int m) const {
    return TakeTextString(m_forms->GetWidgetExportValue(n, m));
}

int CTestWidgetManager::ClearField(int n) { return Value(n).empty() ? 0 : m_forms->SetFieldValue(n, u""); }

std::vector<int> CTestWidgetManager::FieldsBeginningWith(const std::u16string &prefix, int except) const {
    std::vector<int> out;
    const int count = m_forms->GetFieldCount();
    for (int k = 0; k < count; ++k)
        if (k != except && BeginsWith(FieldName(k), prefix)) out.push_back(k);
    return out;
}

CTavroTestWidget *CTestWidgetManager::FirstWidgetOf(int n) const {
    if (n < 0 || m_forms->GetWidgetCount(n) < 1) return nullptr;
    const int32_t num = m_forms->GetWidgetObjNum(n, 0);
    return num > 0 ? FindWidget(num) : nullptr;
}

void CTestWidgetManager::ForEachQuizWidget(int n, const std::function<void(int, CTavroTestWidget *)> &each) const {
    const int count = m_forms->GetWidgetCount(n);
    for (int j = 0; j < count; ++j) {
        const int32_t num = m_forms->GetWidgetObjNum(n, j);
        if (CTavroTestWidget *w = num > 0 ? FindWidget(num) : nullptr) each(j, w);
    }
}

void CTestWidgetManager::SetMark(CTavroTestWidget *w, int state, const std::u16string &text) {
    std::unique_lock lock(m_widgetLock);
    w->resultState.store(state, std::memory_order_relaxed);
    w->resultText = text;
}

void CTestWidgetManager::BuildWidgets() {
    if (!m_book) return;
    std::unique_lock lock(m_widgetLock);
    // The book's form model and editor are those of the document now open.
    m_editor = m_book->AnnotEditor();
    m_forms = m_book->FormModel();
    if (!CanChange()) return;
    const int checkOnClick = m_book->GetQACheckOnClick() != 0;
    const int count = m_forms->GetFieldCount();
    for (int n = 0; n < count; ++n) {
        const std::u16string name = FieldName(n);
        if (!IsQuizWidgetName(name)) continue;
        const int widgets = m_forms->GetWidgetCount(n);
        for (int m = 0; m < widgets; ++m) {
            const std::u16string type = TextStringToU16(m_forms->GetFieldType(n));
            const std::u16string quiz = TakeTextString(m_forms->GetFieldString(n, "TAVROTEST_TYPE"));
            const bool question = IsQuestionName(name);
            std::unique_ptr<CTavroTestWidget> w;
            if (!question && type == u"Ch" && quiz == u"Line")
                w = std::make_unique<CPairLineWidget>(m_book, n, m, &name, &type, &quiz);
            else if (quiz == u"SpotDifference")
                w = std::make_unique<CSpotDifferenceWidget>(m_book, n, m, &name, &type, &quiz);
            else
                w = std::make_unique<CTavroTestWidget>(m_book, n, m, &name, &type, &quiz);
            if (question && quiz == u"SpotDifference") w->resultState = m_forms->IsBoxChecked(n, m) > 0 ? 1 : -1;
            if (question) w->checkOnClick = checkOnClick;
            // A later widget with the same key hides an earlier one.
            m_table[w->widgetObjNum] = w.get();
            if (question && !w->group.empty()) {
                auto found = m_groups.find(w->group);
                if (found != m_groups.end()) {
                    w->checkOnClick = 0;
                    w->groupLeader = 0;
                    found->second.push_back(w.get());
                } else {
                    m_groups[w->group].push_back(w.get());
                }
            }
            m_widgets.push_back(std::move(w));
        }
    }
}

void CTestWidgetManager::ClearWidgets() {
    std::unique_lock lock(m_widgetLock);
    m_groups.clear();
    m_table.clear();
    m_widgets.clear();
}

CTavroTestWidget *CTestWidgetManager::FindWidget(int objNum) const {
    auto found = m_table.find(objNum);
    return found == m_table.end() ? nullptr : found->second;
}

CTavroTestWidget *CTestWidgetManager::FindQuestionWidget(CTavroTestWidget *w) const {
    if (!w) return nullptr;
    if (w->isQuestion) return w;
    const std::u16string name = QuestionNameOfAnswer(w->fieldName);
    if (name.empty() || !m_forms) return nullptr;
    return FirstWidgetOf(m_forms->FindFieldByName(name.c_str()));
}

const std::vector<CTavroTestWidget *> *CTestWidgetManager::GroupMembers(const std::u16string &group) const {
    if (group.empty()) return nullptr;
    auto found = m_groups.find(group);
    return found == m_groups.end() ? nullptr : &found->second;
}

std::vector<int> CTestWidgetManager::GetGroupFields(const std::u16string &name) const {
    if (!m_forms) return {};
    std::vector<int> fields(size_t(std::max(0, m_forms->GetFieldCount())));
    const int count = m_forms->GetQuizAreas(name.c_str(), fields.data(), int(fields.size()));
    fields.resize(size_t(std::clamp(count, 0, int(fields.size()))));
    return fields;
}

int CTestWidgetManager::InvalidateWidget(CTavroTestWidget *w) {
    if (!CanChange() || !w) return 0;
    const CPDFRect &r = w->rect, &b = w->bounds;
    m_editor->AddChange(w->pageNumber, 1, r.x0, r.y0, r.x1, r.y1);
    if (!(b == r)) m_editor->AddChange(w->pageNumber, 1, b.x0, b.y0, b.x1, b.y1);
    return 1;
}

int CTestWidgetManager::IsAnswered(CTavroTestWidget *q, bool wholeGroup) {
    if (!q || !q->isQuestion || !m_forms) return 0;
    if (wholeGroup)
        if (const auto *members = GroupMembers(q->group)) {
            for (CTavroTestWidget *member : *members)
                if (IsAnswered(member, false)) return 1;
            return 0;
        }
    const std::u16string answerName = AnswerNameOfQuestion(q->fieldName);
    if (q->quizType == u"Check" || q->quizType == u"MultiText") {
        const bool trim = q->quizType == u"MultiText";
        for (int k : FieldsBeginningWith(answerName, q->fieldIndex)) {
            const std::u16string v = Value(k);
            if (!(trim ? Trim(v, kAnswerBlanks) : v).empty()) return 1;
        }
        return 0;
    }
    const int a = m_forms->FindFieldByName(answerName.c_str());
    if (a < 0) return 0;
    const std::u16string v = Value(a);
    return !(q->quizType == u"Text" ? Trim(v, kAnswerBlanks) : v).empty();
}

void CTestWidgetManager::CheckMultiField(CTavroTestWidget *q, const std::u16string &key,
                                         const std::u16string &answerName, bool *right) {
    const bool show = q->showCorrectAnswer;
    const std::vector<int> fields = FieldsBeginningWith(answerName, q->fieldIndex);
    if (q->quizType == u"Check") {
        std::u16string user;
        for (int k : fields) {
            const std::u16string v = Value(k);
            if (v.empty()) continue;
            if (!user.empty()) user += u'^';
            user += v;
        }
        if (user.empty()) user = kNothingKey;
        *right = user == key;
        if (!show) return;
        const std::vector<std::u16string> parts = KeyParts(key);
        const std::set<std::u16string> wanted(parts.begin(), parts.end());
        for (int k : fields) {
            CTavroTestWidget *w = FirstWidgetOf(k);
            if (!w || w->isQuestion) continue;
            // The boxes that should have been ticked get the check mark.
            SetMark(w, !*right && wanted.count(ExportValue(k, 0)) ? 1 : -1);
            InvalidateWidget(w);
        }
        return;
    }
    // MultiText.
    const bool ignoreOrder = m_forms->GetFieldBool(q->fieldIndex, "TAVROTEST_ANSWER_IGNORE_ORDER") > 0;
    const bool ignoreCase = m_forms->GetFieldBool(q->fieldIndex, "TAVROTEST_ANSWER_IGNORE_CASE") != 0;
    if (fields.empty()) {
        *right = false;
        return;
    }
    std::vector<std::u16string> parts;
    for (std::u16string part : KeyParts(key)) {
        if (ignoreCase) part = ToLower(part);
        if (std::find(parts.begin(), parts.end(), part) == parts.end()) parts.push_back(part);
    }
    const std::vector<std::u16string> allParts = parts;
    std::vector<bool> wrong(fields.size(), false);
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::u16string v = Trim(Value(fields[i]), kAnswerBlanks);
        if (ignoreOrder) {
            const int j = FindMatchingKeyToken(parts, v, ignoreCase);
            if (j < 0)
                wrong[i] = true;
            else
                parts.erase(parts.begin() + j);  // each part answers one field
        } else {
            wrong[i] = MatchAnswerAlternatives(i < allParts.size() ? allParts[i] : std::u16string(), v, ignoreCase) < 0;
        }
    }
    *right = std::find(wrong.begin(), wrong.end(), true) == wrong.end();
    if (!show) return;
    for (size_t i = 0; i < fields.size(); ++i) {
        CTavroTestWidget *w = FirstWidgetOf(fields[i]);
        if (!w || w->isQuestion) continue;
        if (!wrong[i]) {
            SetMark(w, -1);
        } else if (ignoreOrder) {
            std::u16string shown;
            if (!parts.empty()) {
                shown = parts.front();
                parts.erase(parts.begin());
            }
            SetMark(w, 0, shown);
        } else {
            SetMark(w, 0, i < allParts.size() ? allParts[i] : kNoAnswerText);
        }
        InvalidateWidget(w);
    }
}

int CTestWidgetManager::CheckAnswer(CTavroTestWidget *q, bool wholeGroup) {
    if (!q || !q->isQuestion || !m_forms) return 0;
    if (wholeGroup)
        if (const auto *members = GroupMembers(q->group)) {
            bool all = true;
            for (CTavroTestWidget *member : *members) {
                all = CheckAnswer(member, false) && all;
                SetMark(member, -1);
            }
            // Only the leader shows the group's mark.
            SetMark(members->front(), all ? 1 : 0);
            return all ? 1 : 0;
        }
    const std::u16string key = ExportValue(q->fieldIndex, 0);
    if (IsUnknownKey(key)) return 0;
    const std::u16string &type = q->quizType;
    const std::u16string answerName = AnswerNameOfQuestion(q->fieldName);
    const int a = m_forms->FindFieldByName(answerName.c_str());
    bool right = false;
    if (a < 0) {
        if (type == u"Check" || type == u"MultiText") CheckMultiField(q, key, answerName, &right);
    } else {
        const std::u16string user = Value(a);
        if (type == u"Text")
            right = MatchAnswerAlternatives(
                        key, user, m_forms->GetFieldBool(q->fieldIndex, "TAVROTEST_ANSWER_IGNORE_CASE") != 0) >= 0;
        else
            right = user == key;
        if (q->showCorrectAnswer)
            ForEachQuizWidget(a, [&](int j, CTavroTestWidget *w) {
                if (type == u"SpotDifference") {
                    // A found spot keeps its mark when right.
                    if (!right) SetMark(w, 0);
                } else if (right) {
                    SetMark(w, -1);
                } else if (type == u"Line") {
                    int state = 0;
                    const int options = m_forms->GetOptionCount(a);
                    for (int i = 0; i < options; ++i)
                        if (TakeTextString(m_forms->GetOptionExport(a, i)) == key) {
                            state = i;
                            break;
                        }
                    SetMark(w, state);
                } else if (w->fieldType == u"Btn") {
                    SetMark(w, ExportValue(a, j) == key ? 1 : -1);
                } else {
                    std::u16string shown = key, rest;
                    if (type == u"Text") SplitKey(key, u"^", &shown, &rest);
                    SetMark(w, 0, shown);
                }
                InvalidateWidget(w);
            });
    }
    SetMark(q, right ? 1 : 0);
    InvalidateWidget(q);
    return right ? 1 : 0;
}

int CTestWidgetManager::ResetQuestion(CTavroTestWidget *q, bool clearValues, bool wholeGroup) {
    if (!CanChange() || !q) return 0;
    if (wholeGroup)
        if (const auto *members = GroupMembers(q->group)) {
            int sum = 0;
            for (CTavroTestWidget *member : *members) sum += ResetQuestion(member, clearValues, false);
            return sum;
        }
    int changes = 0;
    if (clearValues) changes += ClearField(q->fieldIndex);
    SetMark(q, -1);
    InvalidateWidget(q);
    const std::u16string answerName = AnswerNameOfQuestion(q->fieldName);
    const int a = m_forms->FindFieldByName(answerName.c_str());
    const std::vector<int> answers = a >= 0 ? std::vector<int>{a} : FieldsBeginningWith(answerName, q->fieldIndex);
    for (int k : answers) {
        if (clearValues) changes += ClearField(k);
        ForEachQuizWidget(k, [&](int, CTavroTestWidget *w) {
            SetMark(w, -1);
            if (clearValues) w->ResetAnswer();
            InvalidateWidget(w);
        });
    }
    return changes;
}

int CTestWidgetManager::FillCorrectAnswers(CTavroTestWidget *q, bool wholeGroup) {
    if (!CanChange() || !q) return 0;
    if (wholeGroup)
        if (const auto *members = GroupMembers(q->group)) {
            int sum = 0;
            for (CTavroTestWidget *member : *members) sum += FillCorrectAnswers(member, false);
            return sum;
        }
    const std::u16string key = ExportValue(q->fieldIndex, 0);
    // Compared as CheckAnswer does, so "__unknown__" is never written.
    if (IsUnknownKey(key)) return 0;
    const std::u16string answerName = AnswerNameOfQuestion(q->fieldName);
    const int a = m_forms->FindFieldByName(answerName.c_str());
    const std::u16string &type = q->quizType;
    int changes = 0;
    if (a < 0) {
        const std::vector<int> fields = FieldsBeginningWith(answerName, -1);
        if (type == u"Check") {
            const std::vector<std::u16string> parts = KeyParts(key);
            const std::set<std::u16string> wanted(parts.begin(), parts.end());
            for (int k : fields) {
                const std::u16string e = ExportValue(k, 0);
                if (!e.empty() && wanted.count(e)) changes += m_forms->SetFieldValue(k, e.c_str());
            }
        } else if (type == u"MultiText") {
            std::u16string rest = key, head;
            for (int k : fields) {
                SplitKey(rest, u"^", &head, &rest);
                changes += m_forms->SetFieldValue(k, head.c_str());
            }
        }
        return changes;
    }
    if (type == u"Line") {
        const int options = m_forms->GetOptionCount(a);
        for (int i = 0; i < options; ++i)
            if (TakeTextString(m_forms->GetOptionExport(a, i)) == key) {
                if (auto *line = dynamic_cast<CPairLineWidget *>(FirstWidgetOf(a)))
                    line->selectedDestination.store(i, std::memory_order_relaxed);
                m_forms->SetSelectedIndex(a, i);
                break;
            }
        return 0;
    }
    std::u16string value = key, rest;
    if (type == u"Text") SplitKey(key, u"^", &value, &rest);
    return m_forms->SetFieldValue(a, value.c_str());
}

int CTestWidgetManager::GradeGroup(const std::u16string &name) {
    if (name.empty() || !CanChange()) return 0;
    const int s = m_forms->FindFieldByName((name + u".SCORE").c_str());
    const bool scoring = s >= 0;
    int T = 0, C = 0, W = 0;
    double SC = 0, SW = 0, P = 0;
    for (int n : GetGroupFields(name)) {
        if (!IsQuestionName(FieldName(n))) continue;
        CTavroTestWidget *w = FirstWidgetOf(n);
        if (!w || !w->isQuestion || (!w->group.empty() && !w->groupLeader)) continue;
        const bool ok = CheckAnswer(w, true);
        if (!scoring) continue;
        ++T;
        if (ok) {
            ++C;
            SC += w->score;
        } else if (IsAnswered(w, true)) {
            ++W;
            SW += w->deduction;
        }
        P += w->score;
    }
    if (!scoring) return 0;
    double S = SC - SW;
    const double perfect = m_forms->GetFieldNumber(s, "TAVROTEST_PERFECT_SCORE", -1);
    // Without a possible score there is nothing to scale (0 / 0).
    if (perfect > 0 && P > 0) {
        S = S / P * perfect;
        P = perfect;
    }
    const double R = P > 0 ? S * 100 / P : 0;
    std::u16string text = TakeTextString(m_forms->GetScoreFormat(s));
    if (text.empty()) text = kDefaultScoreFormat;
    ReplaceAll(&text, u"<S>", Wide(FormatScoreNumber(S)));
    ReplaceAll(&text, u"<SC>", Wide(FormatScoreNumber(SC)));
    ReplaceAll(&text, u"<SW>", Wide(FormatScoreNumber(SW)));
    ReplaceAll(&text, u"<C>", Wide(std::to_string(C)));
    ReplaceAll(&text, u"<W>", Wide(std::to_string(W)));
    ReplaceAll(&text, u"<T>", Wide(std::to_string(T)));
    ReplaceAll(&text, u"<R>", Wide(FormatScoreNumber(R)));
    ReplaceAll(&text, u"<P>", Wide(FormatScoreNumber(P)));
    return m_forms->SetFieldValue(s, text.c_str());
}

int CTestWidgetManager::ResetGroup(const std::u16string &name) {
    if (!CanChange()) return 0;
    int changes = 0;
    for (int n : GetGroupFields(name)) {
        changes += ClearField(n);
        ForEachQuizWidget(n, [&](int, CTavroTestWidget *w) {
            SetMark(w, -1);
            w->ResetAnswer();
            InvalidateWidget(w);
        });
    }
    return changes;
}

}  // namespace tavro
