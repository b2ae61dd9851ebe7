#pragma once
// The pictures of the main image list: one icon per image index (object type codes and action
// images). Each is drawn when it is shown, at the size asked for, so building the list costs
// nothing at start-up.

#include <QIcon>
#include <QList>

QList<QIcon> MainImages();
