/*
 * Keeps the message in Exception and the usage to show after it.
 */
#include "cli/WrongInput.h"

#include <utility>

WrongInput::WrongInput(const QString &message, QString usage)
    : Exception(message), FUsage(std::move(usage))
{}
