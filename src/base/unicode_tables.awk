# Generates the Unicode tables of base/unicode.cpp (the id slug, the tray menu order) from
# Debian's unicode-data files:
#   awk -f unicode_tables.awk UnicodeData.txt DerivedCoreProperties.txt SpecialCasing.txt
# kLetterOrDigit: ranges of code points that are Alphabetic or of category Nd, Nl or No.
# kLowercase: the full lower-case mapping of every code point whose mapping is not itself
# (the simple mapping of UnicodeData, replaced by the unconditional ones of SpecialCasing).
function hex(s,    i, c, v) {
  v = 0
  s = toupper(s)
  for (i = 1; i <= length(s); i++) {
    c = index("0123456789ABCDEF", substr(s, i, 1))
    if (c == 0) break
    v = v * 16 + c - 1
  }
  return v
}
function trim(s) { gsub(/^[ \t]+|[ \t]+$/, "", s); return s }
BEGIN { FS = ";" }
FILENAME ~ /UnicodeData/ {
  cp = hex($1)
  if ($3 == "Nd" || $3 == "Nl" || $3 == "No") alnum[cp] = 1
  if ($14 != "" && hex($14) != cp) lower[cp] = sprintf("0x%s", $14)
  next
}
FILENAME ~ /DerivedCoreProperties/ {
  if ($0 ~ /^#/ || NF < 2) next
  split($2, prop, "#")
  if (trim(prop[1]) != "Alphabetic") next
  range = trim($1)
  n = split(range, ends, /\.\./)
  first = hex(ends[1]); last = n > 1 ? hex(ends[2]) : first
  for (c = first; c <= last; c++) alnum[c] = 1
  next
}
FILENAME ~ /SpecialCasing/ {
  if ($0 ~ /^#/ || NF < 5) next
  if (trim($5) != "" && substr(trim($5), 1, 1) != "#") next  # conditional mapping
  cp = hex(trim($1))
  n = split(trim($2), to, " ")
  if (n == 1 && hex(to[1]) == cp) { delete lower[cp]; next }
  s = ""
  for (k = 1; k <= n; k++) s = s (k > 1 ? ", " : "") "0x" to[k]
  lower[cp] = s
  next
}
END {
  print "#pragma once"
  print "// Generated at build time from the Unicode Character Database; do not edit."
  print "namespace corvella::unicode {"
  print "struct Range { char32_t first, last; };"
  print "struct Mapping { char32_t from; char32_t to[3]; };"
  print "inline constexpr Range kLetterOrDigit[] = {"
  start = -1
  for (c = 0; c <= 1114112; c++) {
    if (c < 1114112 && (c in alnum)) { if (start < 0) start = c; continue }
    if (start >= 0) { printf "  {0x%X, 0x%X},\n", start, c - 1; start = -1 }
  }
  print "};"
  print "inline constexpr Mapping kLowercase[] = {"
  for (c = 0; c < 1114112; c++) if (c in lower) printf "  {0x%X, {%s}},\n", c, lower[c]
  print "};"
  print "}  // namespace corvella::unicode"
}
