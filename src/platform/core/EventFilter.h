#pragma once

#include <QObject>

#include <functional>

class QEvent;

// Hands every event that reaches `watched` to `handler` before `watched` sees it; the event
// goes no further when the handler returns true. The filter belongs to `owner`, whose
// lifetime the handler's captures share: it is removed when either object is destroyed.
using EventHandler = std::function<bool(QObject *watched, QEvent *event)>;
void FilterEvents(QObject *watched, QObject *owner, EventHandler handler);
