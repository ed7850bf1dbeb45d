-- pandoc filter: turns docs/manual.md into a manual page that needs no font or
-- table extensions. Literal text is bold, code blocks are no-fill blocks, and
-- a two-column table becomes a list of tagged paragraphs. In a three-column
-- table the first column names a group (empty on the group's further rows):
-- each group becomes a paragraph followed by an indented tagged list.

local function escape(text)
  return (text:gsub("\\", "\\e"):gsub("%-", "\\-"):gsub("'", "\\(aq"):gsub("`", "\\(ga"))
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

function Table(el)
  local rows = {}
  for _, body in ipairs(el.bodies) do
    for _, row in ipairs(body.body) do rows[#rows + 1] = row.cells end
  end
  local items = {}
  if #el.colspecs == 2 then
    for _, cells in ipairs(rows) do
      items[#items + 1] = {cell_inlines(cells[1]), {cell_blocks(cells[2])}}
    end
  else
    local groups = {}
    for _, cells in ipairs(rows) do
      if #cells[1].contents > 0 then
        groups[#groups + 1] = {term = cell_inlines(cells[1]), entries = {}}
      end
      local entries = groups[#groups].entries
      entries[#entries + 1] = {cell_inlines(cells[2]), {cell_blocks(cells[3])}}
    end
    local blocks = {}
    for _, g in ipairs(groups) do
      blocks[#blocks + 1] = pandoc.Para(g.term)
      blocks[#blocks + 1] = pandoc.RawBlock("man", ".RS 4")
      blocks[#blocks + 1] = pandoc.DefinitionList(g.entries)
      blocks[#blocks + 1] = pandoc.RawBlock("man", ".RE")
    end
    return blocks
  end
  return pandoc.DefinitionList(items)
end
