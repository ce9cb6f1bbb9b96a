-- Types the text into the application with the creator code
-- "C#+A" in place of its selection.
on run argv
	-- The text also comes on standard input, which osascript does not read;
	-- the program has put the same text on the clipboard.
	set theText to (the clipboard as text)
	tell application "Finder" to set appFile to (application file id "C#+A") as text
	tell application appFile to activate
	tell application "System Events" to keystroke theText
end run
