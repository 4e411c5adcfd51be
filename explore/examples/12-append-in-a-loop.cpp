// The cost of += in a loop. Each pass converts "ab" into a temporary String,
// builds a working String of the new length, copies every character s already
// has into it and back again, and destroys both. The passes get dearer as s
// grows: count the subscript lines of the first pass and of the last.
String s;
for (int i = 0; i < 5; ++i) {
    s += "ab";
}
std::cout << s.getLength() << std::endl;
