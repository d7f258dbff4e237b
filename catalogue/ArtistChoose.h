#pragma once
// What the artist finder's picker shows chosen: the entry of each of its
// three columns (kind of singer, initial, region), as the column's text.

#include <string>

class ArtistChoose {
public:
    std::string type;
    std::string name;
    std::string place;
};
