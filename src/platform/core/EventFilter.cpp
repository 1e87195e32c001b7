#include "platform/core/EventFilter.h"

namespace {

class FunctionFilter : public QObject
{
public:
    FunctionFilter(QObject *owner, EventHandler handler)
        : QObject(owner), FHandler(std::move(handler))
    {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return FHandler(watched, event); }

private:
    EventHandler FHandler;
};

} // namespace

void FilterEvents(QObject *watched, QObject *owner, EventHandler handler)
{
    watched->installEventFilter(new FunctionFilter(owner, std::move(handler)));
}
