# SPDX-License-Identifier: MIT
# Writes into OUTPUT_DIR the scripts within the explorer's limits that cost it
# the most for their size, too large to keep in the sources:
#   print_bomb.script: a String of 65535 characters printed 990 times (62 MiB
#     of output, just within the limit), then empty statements `;` up to 1 MiB;
#   empty_bomb.script: 1 MiB of `;`, a million statements that cost nothing
#     (refused when its 1000001st runs, after all of them have run);
#   empty_run.script: 999999 `;`, the most that run to the end;
#   held.script: 4090 Strings of 65535 characters made by one declaration,
#     255.6 MiB held at once, just within the 256 MiB;
#   all_limits.script: 4000 such Strings held, then the print bomb's String
#     printed 990 times and `;` up to 1 MiB: near every limit in one run;
#   all_traced.script: 3990 such Strings held, then 20 sums of two Strings of
#     32767 characters (trace lines close to the 64 MiB of output, each of
#     which the JSON ties to its String) and `;` up to 1 MiB;
#   members.script: a struct of 175760 members, each named and used once;
#   long_name.script: an array of 4096 Strings, a struct's member with a name
#     of 250000 characters;
#   call_tree.script: a function calling itself twice in one statement of
#     110000 characters, 17 deep: 262143 calls, each resuming that statement;
#   long_declaration.script: a declaration of 175760 ints in a loop;
#   long_call.script: a call of 100000 arguments in a loop.
# Run as cmake -DOUTPUT_DIR=... -P bombs.cmake.
set(script_bytes 1048576)

# write_filled(<name> <head>): writes <name>.script, <head> followed by `;` up to
# 1 MiB, the most a script may hold.
function(write_filled name head)
    string(LENGTH "${head}" head_bytes)
    math(EXPR rest "${script_bytes} - ${head_bytes}")
    string(REPEAT ";" ${rest} empties)
    file(WRITE ${OUTPUT_DIR}/${name}.script "${head}${empties}")
endfunction()

string(REPEAT "x" 65535 text)
string(REPEAT "std::cout << s;\n" 990 prints)
write_filled(print_bomb "String s(\"${text}\");\n${prints}")

write_filled(empty_bomb "")

string(REPEAT ";" 999999 empties)
file(WRITE ${OUTPUT_DIR}/empty_run.script "${empties}\n")

string(REPEAT "String(65535), " 4089 elements)
file(WRITE ${OUTPUT_DIR}/held.script "String held[4090] = {${elements}String(65535)};\n")

string(REPEAT "String(65535), " 3999 elements)
write_filled(all_limits "String held[4000] = {${elements}String(65535)};\nString s(\"${text}\");\n${prints}")

string(REPEAT "String(65535), " 3989 elements)
write_filled(all_traced "String held[3990] = {${elements}String(65535)};
String a(32767);
String b(32767);
for (int i = 0; i < 20; ++i) {
    String c = a + b;
}
")

# Names of three letters and a digit, 175760 of them.
set(letters a b c d e f g h i j k l m n o p q r s t u v w x y z)
set(members "")
foreach(first IN LISTS letters)
    foreach(second IN LISTS letters)
        foreach(third IN LISTS letters)
            set(name ${first}${second}${third})
            string(APPEND members "${name}0,${name}1,${name}2,${name}3,${name}4,${name}5,${name}6,${name}7,${name}8,${name}9,")
        endforeach()
    endforeach()
endforeach()
file(WRITE ${OUTPUT_DIR}/long_declaration.script "int main() {
    for (int i = 0; i < 1000000; ++i) {
        int ${members}zzzz;
    }
}
")

file(WRITE ${OUTPUT_DIR}/members.script "#include <traced_string/String.h>
struct S { char ${members}zzzz; };
int main() { S s{}; s.zzzz = 'a'; }
")

string(REPEAT "n" 250000 long_name)
file(WRITE ${OUTPUT_DIR}/long_name.script "#include <traced_string/String.h>
struct P { String ${long_name}[4096]; };
int main() { P p; }
")

string(REPEAT " " 110000 padding)
file(WRITE ${OUTPUT_DIR}/call_tree.script "#include <traced_string/String.h>
int tree(int depth) {
    if (depth == 0) {
        return 0;
    }
    return tree(depth - 1) +${padding}tree(depth - 1);
}
int main() { tree(17); }
")

string(REPEAT "int, " 99999 parameters)
string(REPEAT "0, " 99999 arguments)
file(WRITE ${OUTPUT_DIR}/long_call.script "#include <traced_string/String.h>
void f(${parameters}int) {}
int main() {
    for (int i = 0; i < 1000000; ++i) {
        f(${arguments}0);
    }
}
")
