// The dBASE/Xbase language drivers that name a code page other than 437.
// The drivers of 437 itself (0x01, 0x09, 0x0B, 0x0D, 0x0F, 0x11, 0x15, 0x18,
// 0x19, 0x1B), of the multi-byte pages 932, 936, 949 and 950 (0x13, 0x4D,
// 0x4E, 0x4F, 0x78, 0x79, 0x7A, 0x7B) and of Kamenicky and Mazovia (0x68,
// 0x69), which have no table here, are not listed: they show code page 437.
#include "viewer/language_driver.h"

namespace dbfpeek {
namespace {

using platform::CodePage;

struct Driver {
  uint8_t byte;
  CodePage page;
};

constexpr Driver drivers[] = {
    {0x02, CodePage::cp850},        {0x03, CodePage::cp1252},     {0x04, CodePage::mac_roman},
    {0x08, CodePage::cp865},        {0x0A, CodePage::cp850},      {0x0E, CodePage::cp850},
    {0x10, CodePage::cp850},        {0x12, CodePage::cp850},      {0x14, CodePage::cp850},
    {0x16, CodePage::cp850},        {0x17, CodePage::cp865},      {0x1A, CodePage::cp850},
    {0x1C, CodePage::cp863},        {0x1D, CodePage::cp850},      {0x1F, CodePage::cp852},
    {0x22, CodePage::cp852},        {0x23, CodePage::cp852},      {0x24, CodePage::cp860},
    {0x25, CodePage::cp850},        {0x26, CodePage::cp866},      {0x37, CodePage::cp850},
    {0x40, CodePage::cp852},        {0x50, CodePage::cp874},      {0x57, CodePage::cp1252},
    {0x58, CodePage::cp1252},       {0x59, CodePage::cp1252},     {0x64, CodePage::cp852},
    {0x65, CodePage::cp866},        {0x66, CodePage::cp865},      {0x67, CodePage::cp861},
    {0x6A, CodePage::cp737},        {0x6B, CodePage::cp857},      {0x6C, CodePage::cp863},
    {0x7C, CodePage::cp874},        {0x7D, CodePage::cp1255},     {0x7E, CodePage::cp1256},
    {0x86, CodePage::cp737},        {0x87, CodePage::cp852},      {0x88, CodePage::cp857},
    {0x96, CodePage::mac_cyrillic}, {0x97, CodePage::mac_latin2}, {0x98, CodePage::mac_greek},
    {0xC8, CodePage::cp1250},       {0xC9, CodePage::cp1251},     {0xCA, CodePage::cp1254},
    {0xCB, CodePage::cp1253},       {0xCC, CodePage::cp1257},
};

}  // namespace

CodePage code_page_of(uint8_t language_driver) {
  for (const Driver& d : drivers) {
    if (d.byte == language_driver) return d.page;
  }
  return CodePage::cp437;
}

}  // namespace dbfpeek
