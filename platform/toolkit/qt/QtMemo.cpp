#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "toolkit/TMemo.h"
#include "toolkit/qt/ControlImpl.h"
#include "toolkit/qt/MemoEdit.h"
#include "toolkit/qt/Text.h"

namespace toolkit {
namespace {

MemoEdit& EditOf(const TMemo& memo) { return static_cast<MemoEdit&>(*memo.Impl().widget); }

void ApplyScrolling(MemoEdit& edit, TScrollStyle bars, bool wordWrap) {
  bool horizontal = bars == TScrollStyle::ssHorizontal || bars == TScrollStyle::ssBoth;
  bool vertical = bars == TScrollStyle::ssVertical || bars == TScrollStyle::ssBoth;
  edit.setHorizontalScrollBarPolicy(horizontal ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  edit.setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  // A horizontal scroll bar means long lines run on instead of wrapping.
  bool wrap = wordWrap && !horizontal;
  edit.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// Keeps a memo scrolled to its end across a change, if it was there before.
class StickToEnd {
 public:
  explicit StickToEnd(MemoEdit& edit)
      : bar_(*edit.verticalScrollBar()), atEnd_(bar_.value() == bar_.maximum()) {}
  ~StickToEnd() {
    if (atEnd_) bar_.setValue(bar_.maximum());
  }

 private:
  QScrollBar& bar_;
  bool atEnd_;
};

}  // namespace

TMemo::TMemo(TForm* owner) : TControl(owner, std::make_unique<ControlImpl>(new MemoEdit(*this))), lines_(*this) {
  ApplyScrolling(EditOf(*this), scrollBars_, wordWrap_);
}

bool TMemo::ReadOnly() const { return EditOf(*this).isReadOnly(); }
void TMemo::SetReadOnly(bool readOnly) { EditOf(*this).setReadOnly(readOnly); }

void TMemo::SetScrollBars(TScrollStyle scrollBars) {
  scrollBars_ = scrollBars;
  ApplyScrolling(EditOf(*this), scrollBars_, wordWrap_);
}

void TMemo::SetWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  ApplyScrolling(EditOf(*this), scrollBars_, wordWrap_);
}

int TStrings::Count() const {
  const MemoEdit& edit = EditOf(memo_);
  QTextDocument* doc = edit.document();
  if (doc->isEmpty() && !edit.hasLines) return 0;
  return doc->blockCount();
}

std::string TStrings::Strings(int index) const {
  if (index < 0 || index >= Count()) return {};
  return LineFromQString(EditOf(memo_).document()->findBlockByNumber(index).text());
}

void TStrings::Add(const std::string& line) {
  MemoEdit& edit = EditOf(memo_);
  StickToEnd stick(edit);
  QTextCursor cursor(edit.document());
  cursor.movePosition(QTextCursor::End);
  if (Count() > 0) cursor.insertBlock();
  cursor.insertText(LineToQString(line));
  edit.hasLines = true;
}

void TStrings::Delete(int index) {
  const int count = Count();
  if (index < 0 || index >= count) return;
  MemoEdit& edit = EditOf(memo_);
  StickToEnd stick(edit);
  QTextDocument* doc = edit.document();
  if (count == 1) {
    doc->clear();
    edit.hasLines = false;
    return;
  }
  QTextBlock block = doc->findBlockByNumber(index);
  QTextCursor cursor(doc);
  if (index == count - 1) {
    // The last line goes with the line break before it.
    cursor.setPosition(block.position() - 1);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  } else {
    cursor.setPosition(block.position());
    cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
  }
  cursor.removeSelectedText();
}

void TStrings::Clear() {
  MemoEdit& edit = EditOf(memo_);
  edit.document()->clear();
  edit.hasLines = false;
}

}  // namespace toolkit
