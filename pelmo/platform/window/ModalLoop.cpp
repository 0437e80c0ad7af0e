/*
 * Counts nested loops in one global: construction raises it and stores the level, destruction
 * lowers it.
 */
#include "pelmo/platform/window/ModalLoop.h"

namespace pelmo::platform {

namespace {
int g_depth = 0;
}

ModalLoop::ModalLoop()
    : m_level(++g_depth)
{
}

ModalLoop::~ModalLoop() { --g_depth; }

int ModalLoop::depth() { return g_depth; }

}
