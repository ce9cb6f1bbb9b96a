-- Types the text (first argument) into the application with the creator code
-- "C#+A" in place of its selection.
on run argv
	set theText to item 1 of argv
	tell application "Finder" to set appFile to (application file id "C#+A") as text
	tell application appFile to activate
	tell application "System Events" to keystroke theText
end run
