#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QEvent;

using EventHandler = std::function<bool(QObject *watched, QEvent *event)>;

// The event filters that one object installs to call into itself. Destroying the set removes
// them all at once, and nothing else does.
//
// The object the handlers call into holds the set as a member, declared after every member the
// handlers use: the filters then go before any part of that object does. Making the filters the
// object's QObject children would not do: children are destroyed only by QObject's destructor,
// after a subclass's destructor has ended, and events keep passing through the filters while the
// other children go (their removal is itself an event, which an application-wide filter sees).
class EventFilters
{
public:
    EventFilters();
    ~EventFilters();
    EventFilters(const EventFilters &) = delete;
    EventFilters &operator=(const EventFilters &) = delete;

private:
    friend void FilterEvents(QObject *watched, EventFilters &filters, EventHandler handler);
    std::vector<std::unique_ptr<QObject>> FFilters;
};

// Hands every event that reaches `watched` to `handler` before `watched` sees it; the event
// goes no further when the handler returns true. The filter lives as long as `filters` does,
// or until `watched` is destroyed, whichever comes first: the handler runs only while the
// object holding `filters` is whole (see EventFilters).
void FilterEvents(QObject *watched, EventFilters &filters, EventHandler handler);
