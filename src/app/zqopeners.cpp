/*
 * Holds the one shared opener table, built on first call.
 */
#include "app/zqopeners.h"

TzqOpeners& Openers()
{
    static TzqOpeners openers;
    return openers;
}
