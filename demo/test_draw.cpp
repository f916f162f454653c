void test_draw() {}
