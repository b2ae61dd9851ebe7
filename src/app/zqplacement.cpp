#include "app/zqplacement.h"

#include "core/zqreg.h"

#include <QWidget>

bool LoadPlacement(QWidget* window, const TzqRegistry& reg, TPlacementParts parts)
{
    if (parts & ppState) {
        if (reg.GetInteger(QStringLiteral("WindowState"), 0) == 2) {
            window->setWindowState(Qt::WindowMaximized);
            return true;
        }
        // A window closed minimised opens normal.
        window->setWindowState(Qt::WindowNoState);
    }
    if (parts & ppPosition)
        window->move(reg.GetInteger(QStringLiteral("Left"), window->x()),
                     reg.GetInteger(QStringLiteral("Top"), window->y()));
    if (parts & ppSize)
        window->resize(reg.GetInteger(QStringLiteral("Width"), window->width()),
                       reg.GetInteger(QStringLiteral("Height"), window->height()));
    return false;
}

bool SavePlacement(const QWidget* window, TzqRegistry& reg, TPlacementParts parts)
{
    const bool minimized = window->isMinimized();
    const bool maximized = window->isMaximized();
    if (parts & ppState) {
        const int state = (parts & ppMinimizedFirst) ? (minimized ? 1 : maximized ? 2 : 0)
                                                   : (maximized ? 2 : minimized ? 1 : 0);
        reg.WriteInteger(QStringLiteral("WindowState"), state);
    }
    if ((parts & (ppState | ppNormalOnly)) && (minimized || maximized))
        return false;
    if (parts & ppPosition) {
        reg.WriteInteger(QStringLiteral("Left"), window->x());
        reg.WriteInteger(QStringLiteral("Top"), window->y());
    }
    if (parts & ppSize) {
        reg.WriteInteger(QStringLiteral("Width"), window->width());
        reg.WriteInteger(QStringLiteral("Height"), window->height());
    }
    return true;
}

void LoadPlacement(QWidget* window, const QString& key, TPlacementParts parts)
{
    TzqRegistry reg;
    if (reg.OpenKey(key, false))
        LoadPlacement(window, reg, parts);
}

void SavePlacement(const QWidget* window, const QString& key, TPlacementParts parts)
{
    TzqRegistry reg;
    if (reg.OpenKey(key, true))
        SavePlacement(window, reg, parts);
}
