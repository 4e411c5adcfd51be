// The demonstration's whole output printed from one literal: what printing
// those 25 lines costs with no String at all, to compare string_demo with.

#include <iostream>

namespace {

constexpr char kDemoOutput[] =
    "构造函数\n"
    "构造函数\n"
    "operator+=执行...\n"
    "带一个无符号短整型参数的构造函数\n"
    "operator[]执行\n"
    "operator[]执行\n"
    "operator[]执行\n"
    "operator[]const执行\n"
    "operator[]执行\n"
    "operator[]const执行\n"
    "operator[]执行\n"
    "operator[]const执行\n"
    "operator[]执行\n"
    "operator[]执行\n"
    "operator=执行...\n"
    "operator[]const执行\n"
    "operator[]const执行\n"
    "operator[]const执行\n"
    "operator[]const执行\n"
    "operator[]const执行\n"
    "operator[]const执行\n"
    "析构函数执行...\n"
    "s1+s2=aaabbb\n"
    "析构函数执行...\n"
    "析构函数执行...\n";

}  // namespace

int main() {
    std::cout << kDemoOutput;
    return 0;
}
