// The fixed test scene: the vertex buffer in four primitive modes, with labels.
#pragma once

void test_draw();
