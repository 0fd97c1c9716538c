<?xml version="1.0" encoding="utf-8"?>
<resources>
	<resource name="lodge" type="scene_resource">
		<lodge>
			<add_motion name="open" first="0" last="1" length="0.5"/>
			<geometry name="roof" model="lodge.roof" color="1 0.9 0.8 0.7" sort="1"/>
			<object name="door" local="1 0 0 0 1 0 0 0 1 10 20 0">
				<geometry name="panel" model="lodge.door" sort="2" on_click="enter">
					<animation name="swing" speed="0.5"/>
				</geometry>
			</object>
		</lodge>
	</resource>
	<resource name="empty_scene" type="scene_resource"/>
	<resource type="scene_resource"/>
	<resource name="notes" type="data"/>
	<resource name="settings" type="xml"><item value="1"/></resource>
</resources>
