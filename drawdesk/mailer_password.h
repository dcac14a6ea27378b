// A link's binkd session password, made by each of its two boards from its own secret key and
// the other's public key (Ed25519 keys, converted to X25519; their shared secret hashed with
// the league's name): both ends print the same node line and no password is ever mailed,
// stored or typed. Anyone holding neither secret key cannot make it.
#pragma once

#include <string>

// 24 characters of a-z and 2-7. `secretKey` is the 64-byte Ed25519 secret key, `publicKey`
// the other board's 32-byte public key; empty when the public key is not a valid point.
std::string LinkPassword(const std::string& league, const std::string& secretKey, const std::string& publicKey);
