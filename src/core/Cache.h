/*
 * Holds compile-time colours as 0xRRGGBB, with no alpha byte; the deleted constructor prevents
 * instances.
 */
#pragma once

// The application's colours.
class Cache {
public:
    Cache() = delete;

    static constexpr unsigned insideColor = 0xFFFFFF;
    static constexpr unsigned textColor = 0x000000;
    static constexpr unsigned lightColor = 0xAAAAAA;
    static constexpr unsigned darkColor = 0x333333;
    static constexpr unsigned mainColor = 0x8022FA;
};
