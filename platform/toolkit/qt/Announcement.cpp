#include "toolkit/qt/Announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace toolkit {
namespace {

QAccessibleInterface* AnnouncementFactory(const QString&, QObject* object) {
  if (auto* announcement = dynamic_cast<Announcement*>(object)) {
    return new QAccessibleWidget(announcement, QAccessible::Notification);
  }
  return nullptr;
}

}  // namespace

Announcement::Announcement(QWidget* parent) : QWidget(parent) {
  // Qt asks the factories installed last first, and its own answers for
  // any widget: this one must come after the application exists, which it
  // does by the time a widget is made.
  static const bool installed = [] {
    QAccessible::installFactory(AnnouncementFactory);
    return true;
  }();
  (void)installed;
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setGeometry(0, 0, 0, 0);
  hide();
}

void Announcement::Say(const QString& text) {
  if (onSay) onSay(text);
  if (!QAccessible::isActive()) return;
  setAccessibleName(text);
  hide();
  show();
}

}  // namespace toolkit
