// A console companion: a record of two doubles returned by value and printed on one line.
#include <cstdio>

struct double_pair {
    double first;
    double second;
};

double_pair sum() {
    double_pair p;
    p.first = 1.5;
    p.second = 2.5;
    return p;
}

int main() {
    const double_pair p = sum();
    std::printf("a(%f,%f)\n", p.first, p.second);
    return 1;  // the program's status is 1 by design, not an error
}
