// An array of Strings is built element by element, from the first, and
// destroyed from the last, where its block ends. An element the initialiser
// list does not reach is made by the default constructor.
{
    String w[3] = {"one", "two"};
    w[2] = "three";
    std::cout << w[0] << " " << w[1] << " " << w[2] << std::endl;
}
std::cout << "the block has ended" << std::endl;
