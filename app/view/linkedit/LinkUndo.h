#pragma once
// The undo records of link edits. Each keeps the page and the link's object
// number, never the annotation itself, so it stays valid when the page's
// annotation list is built again; a link that is gone makes it a no-op that
// answers 0.
#include <string>

#include "book/AnnotRemoveUndo.h"
#include "view/linkedit/LinkEdits.h"

class PageAnnotEditor;

// The common frame: selects the page, finds the link and refreshes the book
// after a change that succeeded.
class CUndoLinkRecord : public CUndoInfo {
public:
    CUndoLinkRecord(int page, int objNum) : m_page(page), m_objNum(objNum) {}
    int GetUndoPage() override { return m_page; }
    int GetRedoPage() override { return m_page; }

protected:
    // op on the link's index (-1 when gone, which makes the result 0).
    template <class Op>
    int OnLink(Op op);
    int m_page;
    int m_objNum;
};

class CUndoLinkSetRect : public CUndoLinkRecord {
public:
    CUndoLinkSetRect(int page, int objNum, const double *oldRect, const double *newRect, bool pointGeometry);
    int Undo() override { return Apply(m_old); }
    int Redo() override { return Apply(m_new); }
    virtual int Apply(const double *rect);

private:
    double m_old[4];
    double m_new[4];
    bool m_pointGeometry;
};

class CUndoLinkMove : public CUndoLinkRecord {
public:
    CUndoLinkMove(int page, int objNum, double dx, double dy) : CUndoLinkRecord(page, objNum), m_dx(dx), m_dy(dy) {}
    int Undo() override { return Apply(-m_dx, -m_dy); }
    int Redo() override { return Apply(m_dx, m_dy); }
    virtual int Apply(double dx, double dy);

private:
    double m_dx;
    double m_dy;
};

// Undo removes the pasted or drawn link, redo puts the same object back at
// its index and answers whether it is there.
class CUndoLinkCreate : public CUndoLinkRemove {
public:
    CUndoLinkCreate(CPDFBook *book, int page, int objNum, int index) : CUndoLinkRemove(book, page, objNum, index) {}
    int Undo() override { return CUndoLinkRemove::Redo(); }
    int Redo() override { return CUndoLinkRemove::Undo(); }
};

// The base of the property records.
class CUndoLinkSetPropery : public CUndoLinkRecord {
public:
    using CUndoLinkRecord::CUndoLinkRecord;
    // The book's refresh after a change; 1.
    int Refresh();
};

class CUndoLinkSetColor : public CUndoLinkSetPropery {
public:
    CUndoLinkSetColor(int page, int objNum, const double *oldRgb, const double *newRgb);
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(const double *rgb);
    double m_old[3];
    double m_new[3];
};

class CUndoLinkSetNameValue : public CUndoLinkSetPropery {
public:
    CUndoLinkSetNameValue(int page, int objNum, std::string key, std::string oldValue, std::string newValue)
        : CUndoLinkSetPropery(page, objNum), m_key(std::move(key)), m_old(std::move(oldValue)),
          m_new(std::move(newValue)) {}
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(const std::string &value);
    std::string m_key;
    std::string m_old;
    std::string m_new;
};

class CUndoLinkSetBorderStyle : public CUndoLinkSetPropery {
public:
    CUndoLinkSetBorderStyle(int page, int objNum, tavro::LinkBorder oldBorder, tavro::LinkBorder newBorder)
        : CUndoLinkSetPropery(page, objNum), m_old(std::move(oldBorder)), m_new(std::move(newBorder)) {}
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(const tavro::LinkBorder &border);
    tavro::LinkBorder m_old;
    tavro::LinkBorder m_new;
};

class CUndoLinkSetLinkAction : public CUndoLinkSetPropery {
public:
    // The old action is read from the link now, so build the record before
    // the new action is written.
    CUndoLinkSetLinkAction(CPDFBook *book, int page, int objNum, int index, tavro::LinkActionState newAction);
    int Undo() override { return Set(m_old); }
    int Redo() override { return Set(m_new); }

private:
    int Set(const tavro::LinkActionState &action);
    tavro::LinkActionState m_old;
    tavro::LinkActionState m_new;
};

// Push the creation and removal records: nothing for an index below 0 or a
// book without undo stack, and only while the stack records; with group
// the creation is a step of its own. The push's result.
int PushLinkCreateUndo(CPDFBook *book, int page, int objNum, int index, bool group);
int PushLinkRemoveUndo(CPDFBook *book, int page, int objNum, int index);
