#include "platform/core/EventFilter.h"

namespace {

class FunctionFilter : public QObject
{
public:
    explicit FunctionFilter(EventHandler handler) : FHandler(std::move(handler)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override { return FHandler(watched, event); }

private:
    EventHandler FHandler;
};

} // namespace

EventFilters::EventFilters() = default;

// A destroyed filter drops out of the filter lists of the objects it watched.
EventFilters::~EventFilters() = default;

void FilterEvents(QObject *watched, EventFilters &filters, EventHandler handler)
{
    auto filter = std::make_unique<FunctionFilter>(std::move(handler));
    watched->installEventFilter(filter.get());
    filters.FFilters.push_back(std::move(filter));
}
