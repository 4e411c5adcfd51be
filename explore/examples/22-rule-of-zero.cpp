// The rule of zero: a class that declares none of the special members gets
// all of them from C++, member by member, moves included, so Song's move is
// its Track member's move. Declaring a destructor, even one that does
// nothing, takes the moves away: Album's std::move then copies its Track.
#include <traced_string/String.h>

#include <iostream>
#include <utility>

struct Track {
    String title;
    Track(const String& t) : title(t) {}
    Track(const Track& other) : title(other.title) { std::cout << "Track copied" << std::endl; }
    Track(Track&& other) : title(other.title) { std::cout << "Track moved" << std::endl; }
};

struct Song {
    Track track;
};

struct Album {
    Track track;
    ~Album() {}
};

int main() {
    Song song{Track("one")};
    Song movedSong = std::move(song);
    Album album{Track("two")};
    Album movedAlbum = std::move(album);
    return 0;
}
