/*
 * Only passes the parent to QStatusBar; it adds no behaviour.
 */
#include "ui/AccStatus.h"

TAccStatusBar::TAccStatusBar(QWidget *parent) : QStatusBar(parent) {}
