-- pandoc filter: turns docs/manual.md into a manual page that needs no font or
-- table extensions. Literal text is bold, code blocks are no-fill blocks, and
-- a table becomes tagged paragraphs: a two-column table a list of its first
-- column's cells, each tagging its second. In a table of three or more
-- columns whose first column names a group (empty on the group's further
-- rows), each group becomes a paragraph followed by an indented tagged list;
-- without such groups, each row is its first cell tagging one paragraph per
-- further column, led by that column's heading. A tag too long for one line
-- of the page becomes a paragraph of its own, with what it tags indented below.

-- Literal text as roff; characters beyond ASCII as their code points, so the
-- page reads the same in every locale (pandoc --ascii does that for the rest).
local function escape(text)
  text = text:gsub("\\", "\\e"):gsub("%-", "\\-"):gsub("'", "\\(aq"):gsub("`", "\\(ga")
  local out = {}
  for _, code in utf8.codes(text) do
    out[#out + 1] = code < 128 and utf8.char(code) or string.format("\\[u%04X]", code)
  end
  return table.concat(out)
end

-- A text in double quotes is the program's own, blanks included: it is kept
-- on one line, so no blank in it is lost or widened.
function Inlines(inlines)
  local inside = false
  for i, el in ipairs(inlines) do
    if el.t == "Str" then
      local _, quotes = el.text:gsub('"', "")
      if quotes % 2 == 1 then inside = not inside end
    elseif inside and (el.t == "Space" or el.t == "SoftBreak") then
      inlines[i] = pandoc.RawInline("man", "\\~")
    end
  end
  return inlines
end

function Code(el)
  return pandoc.RawInline("man", "\\fB" .. escape(el.text) .. "\\fR")
end

function CodeBlock(el)
  local lines = {}
  for line in (el.text .. "\n"):gmatch("(.-)\n") do
    lines[#lines + 1] = "\\&" .. escape(line)
  end
  return pandoc.RawBlock("man", ".PP\n.RS 4\n.nf\n" .. table.concat(lines, "\n") .. "\n.fi\n.RE")
end

-- The NAME line is "name \- description", as whatis and apropos read it.
function Pandoc(doc)
  for i, block in ipairs(doc.blocks) do
    if block.t == "Header" and pandoc.utils.stringify(block) == "NAME" and doc.blocks[i + 1] then
      doc.blocks[i + 1] = doc.blocks[i + 1]:walk({
        Str = function(s)
          if s.text == "\u{2014}" or s.text == "-" then return pandoc.RawInline("man", "\\-") end
        end,
      })
    end
  end
  return doc
end

function Header(el)
  if el.level == 1 then
    return pandoc.Header(1, pandoc.text.upper(pandoc.utils.stringify(el.content)))
  end
end

local function cell_blocks(cell) return cell.contents end
local function cell_inlines(cell)
  local blocks = cell.contents
  if #blocks == 0 then return {} end
  return blocks[1].content
end

-- Tags longer than this (in characters of text) do not fit the tag line.
local longest_tag = 60

-- Blocks for a list of {tag inlines, blocks} items.
local function tagged(items)
  local out, run = {}, {}
  local function flush()
    if #run > 0 then out[#out + 1] = pandoc.DefinitionList(run) end
    run = {}
  end
  for _, item in ipairs(items) do
    if utf8.len(pandoc.utils.stringify(item[1])) > longest_tag then
      flush()
      out[#out + 1] = pandoc.Para(item[1])
      out[#out + 1] = pandoc.RawBlock("man", ".RS 7")
      for _, block in ipairs(item[2]) do out[#out + 1] = block end
      out[#out + 1] = pandoc.RawBlock("man", ".RE")
    else
      run[#run + 1] = {item[1], {item[2]}}
    end
  end
  flush()
  return out
end

local function append(list, more)
  for _, x in ipairs(more) do list[#list + 1] = x end
  return list
end

function Table(el)
  local rows = {}
  for _, body in ipairs(el.bodies) do
    for _, row in ipairs(body.body) do rows[#rows + 1] = row.cells end
  end
  local headings = {}
  if #el.head.rows > 0 then headings = el.head.rows[1].cells end
  local grouped = false
  for _, cells in ipairs(rows) do
    if #cells[1].contents == 0 then grouped = true end
  end

  if #el.colspecs == 2 then
    local items = {}
    for _, cells in ipairs(rows) do
      items[#items + 1] = {cell_inlines(cells[1]), cell_blocks(cells[2])}
    end
    return tagged(items)
  end
  if not grouped then
    local items = {}
    for _, cells in ipairs(rows) do
      local paras = {}
      for i = 2, #cells do
        local lead = headings[i] and cell_inlines(headings[i]) or {}
        local text = append(append({}, lead), {pandoc.Str(":"), pandoc.Space()})
        paras[#paras + 1] = pandoc.Para(append(text, cell_inlines(cells[i])))
      end
      items[#items + 1] = {cell_inlines(cells[1]), paras}
    end
    return tagged(items)
  end
  local groups = {}
  for _, cells in ipairs(rows) do
    if #cells[1].contents > 0 then
      groups[#groups + 1] = {term = cell_inlines(cells[1]), entries = {}}
    end
    local entries = groups[#groups].entries
    entries[#entries + 1] = {cell_inlines(cells[2]), cell_blocks(cells[3])}
  end
  local blocks = {}
  for _, g in ipairs(groups) do
    blocks[#blocks + 1] = pandoc.Para(g.term)
    blocks[#blocks + 1] = pandoc.RawBlock("man", ".RS 4")
    append(blocks, tagged(g.entries))
    blocks[#blocks + 1] = pandoc.RawBlock("man", ".RE")
  end
  return blocks
end

-- Before everything else: in a table cell "\|" is a literal "|",
-- also inside code, as in GitHub's Markdown (pandoc keeps the backslash there).
local unescape_pipes = {
  Table = function(el)
    return el:walk({
      Code = function(c)
        c.text = c.text:gsub("\\|", "|")
        return c
      end,
    })
  end,
}

-- Tables are laid out first, while their cells still hold their code as
-- code, so that a tag's length is the length of its text.
return {
  unescape_pipes,
  {Table = Table},
  {Inlines = Inlines, Code = Code, CodeBlock = CodeBlock, Pandoc = Pandoc, Header = Header},
}
