// std::swap exchanges two objects as three moves: a temporary moved from the
// first, the first assigned from the second, the second from the temporary,
// which then dies. For Strings, which have no moves, that is a copy, two
// assignments and a destruction: six allocations' worth of work to exchange
// two buffers.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

int main() {
    String left("left");
    String right("right");
    std::swap(left, right);
    std::cout << left << " " << right << std::endl;
    return 0;
}
